#!/usr/bin/env python3
"""Independent reader and writer of the Tavindo password vault file, written from the format alone.

File: one line of UTF-8 JSON, no final line break, written like json.dumps with its default separators:
  {"version": 1, "salt": B64(16), "nonce": B64(12), "data": B64(ciphertext), "mac": B64(32)}
keys = scrypt(master UTF-8, salt, N=16384, r=8, p=1, 64 bytes); [0:32] ChaCha20 key, [32:64] HMAC key
data = ChaCha20 (RFC 8439, first block counter 1) of json.dumps(entries, ensure_ascii=False) in UTF-8
mac  = HMAC-SHA256(mac key, salt + nonce + data)

Usage:
  vault_interop.py check-cli PATH_TO_TAVINDO_CLI   both directions against the command line (a ctest test)
  vault_interop.py make-fixture DIR                 writes python_written.vault and python_written.plain.json
"""

import base64
import binascii
import csv
import hashlib
import hmac
import io
import json
import os
import subprocess
import sys
import tempfile

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms

MEMBERS = ["version", "salt", "nonce", "data", "mac"]
ENTRY_MEMBERS = ["title", "username", "password", "note", "created_at"]


class VaultFormatError(Exception):
    pass


def derive(master, salt):
    key = hashlib.scrypt(master.encode("utf-8"), salt=salt, n=16384, r=8, p=1, maxmem=67108864, dklen=64)
    return key[:32], key[32:]


def chacha20(key, nonce, data):
    # cryptography takes a 16-byte nonce: the 32-bit little-endian block counter, then the 12-byte nonce.
    cipher = Cipher(algorithms.ChaCha20(key, (1).to_bytes(4, "little") + nonce), mode=None)
    return cipher.encryptor().update(data)


def b64_strict(text, name):
    if not isinstance(text, str):
        raise VaultFormatError(f"{name} is not text")
    try:
        raw = base64.b64decode(text, validate=True)
    except binascii.Error as e:
        raise VaultFormatError(f"{name} is not Base64: {e}")
    if base64.b64encode(raw).decode("ascii") != text:
        raise VaultFormatError(f"{name} is not canonical Base64")
    return raw


def write_vault(path, master, entries):
    plaintext = json.dumps(entries, ensure_ascii=False).encode("utf-8")
    salt, nonce = os.urandom(16), os.urandom(12)
    enc_key, mac_key = derive(master, salt)
    data = chacha20(enc_key, nonce, plaintext)
    mac = hmac.new(mac_key, salt + nonce + data, hashlib.sha256).digest()
    obj = {"version": 1}
    for name, raw in (("salt", salt), ("nonce", nonce), ("data", data), ("mac", mac)):
        obj[name] = base64.b64encode(raw).decode("ascii")
    with open(path, "wb") as f:
        f.write(json.dumps(obj).encode("utf-8"))
    return plaintext


def read_vault(path, master):
    """Returns (entries, plaintext bytes); checks the layout strictly on the way."""
    with open(path, "rb") as f:
        raw = f.read()
    text = raw.decode("utf-8")
    if "\n" in text or "\r" in text:
        raise VaultFormatError("the file is not one line")
    obj = json.loads(text)
    if not isinstance(obj, dict) or list(obj) != MEMBERS:
        raise VaultFormatError(f"members are {list(obj) if isinstance(obj, dict) else type(obj)}")
    if json.dumps(obj) != text:
        raise VaultFormatError("the file is not written with the default separators")
    if obj["version"] != 1 or type(obj["version"]) is not int:
        raise VaultFormatError("version is not 1")
    salt, nonce, data, mac = (b64_strict(obj[m], m) for m in MEMBERS[1:])
    if (len(salt), len(nonce), len(mac)) != (16, 12, 32):
        raise VaultFormatError(f"sizes salt {len(salt)}, nonce {len(nonce)}, mac {len(mac)}")
    enc_key, mac_key = derive(master, salt)
    expected = hmac.new(mac_key, salt + nonce + data, hashlib.sha256).digest()
    if not hmac.compare_digest(expected, mac):
        raise VaultFormatError("wrong master password or damaged file")
    plaintext = chacha20(enc_key, nonce, data)
    entries = json.loads(plaintext.decode("utf-8"))
    if json.dumps(entries, ensure_ascii=False).encode("utf-8") != plaintext:
        raise VaultFormatError("the plaintext is not written like json.dumps(ensure_ascii=False)")
    if not isinstance(entries, list) or any(list(e) != ENTRY_MEMBERS for e in entries):
        raise VaultFormatError("the plaintext is not a list of entries with the five members in order")
    return entries, plaintext


SAMPLE_ENTRIES = [
    {"title": "ایمیل کاری", "username": "ali@example.com", "password": "رمز\u200cسخت \"۱۲۳\" \\ 😀",
     "note": "خط اول\nخط دوم، با ویرگول, و \t تب", "created_at": 1712345678.123456},
    {"title": "bank", "username": "", "password": "", "note": "", "created_at": 0.0},
    {"title": "\u0001control\u001f", "username": "u", "password": "p", "note": "n", "created_at": 1e-05},
]
FIXTURE_MASTER = "گذرواژه اصلی ۱۲۳"


class Checker:
    def __init__(self, cli, workdir):
        self.cli, self.workdir, self.failures = cli, workdir, 0

    def path(self, name):
        return os.path.join(self.workdir, name)

    def run(self, args, stdin_lines, expect_rc=0):
        env = dict(os.environ, APPDATA=self.path("appdata"), LC_ALL="C.UTF-8")
        stdin = "".join(line + "\n" for line in stdin_lines).encode("utf-8")
        proc = subprocess.run([self.cli] + args, input=stdin, capture_output=True, env=env, timeout=120)
        if proc.returncode != expect_rc:
            self.fail(f"{args}: exit {proc.returncode}, stderr {proc.stderr.decode('utf-8', 'replace')!r}")
        return proc

    def fail(self, message):
        self.failures += 1
        print("FAIL:", message)

    def expect(self, condition, message):
        if not condition:
            self.fail(message)

    def check(self):
        master = "گذرواژه ۱۲۳ abc"

        # 1. A vault written here opens in Tavindo, entries and plaintext unchanged.
        a = self.path("a.vault")
        plaintext = write_vault(a, master, SAMPLE_ENTRIES)
        out = self.run(["vault", "list", "--json", "--vault", a], [master]).stdout
        self.expect(out == plaintext, f"list --json gave {out!r}, expected {plaintext!r}")
        self.expect(json.loads(out) == SAMPLE_ENTRIES, "entries differ after opening in Tavindo")
        err = self.run(["vault", "list", "--vault", a], ["wrong master"], expect_rc=1).stderr.decode("utf-8")
        self.expect(err.strip() == "رمز اصلی اشتباه است یا فایل گاوصندوق خراب شده است", f"wrong password message {err!r}")

        # 2. Tavindo re-encrypts it after a change; this reader decrypts the result.
        self.run(["vault", "add", "--vault", a, "--title", " تازه ", "--username", "me", "--note", "a, \"b\""],
                 [master, " pass word "])
        entries, _ = read_vault(a, master)
        self.expect(entries[:3] == SAMPLE_ENTRIES, "earlier entries changed by add")
        added = entries[3] if len(entries) == 4 else {}
        self.expect({k: added.get(k) for k in ENTRY_MEMBERS[:4]} ==
                    {"title": "تازه", "username": "me", "password": " pass word ", "note": "a, \"b\""},
                    f"added entry {added!r}")
        self.expect(isinstance(added.get("created_at"), float) and added["created_at"] > 1.6e9,
                    "created_at of the added entry")
        self.expect(os.stat(a).st_mode & 0o777 == 0o600, "vault not owner-only")

        # 3. A new, empty vault, and a change of master password.
        b = self.path("b.vault")
        self.run(["vault", "create", "--vault", b], [master])
        entries, plain = read_vault(b, master)
        self.expect(entries == [] and plain == b"[]", f"empty vault plaintext {plain!r}")
        self.run(["vault", "passwd", "--vault", b], [master, "another master"])
        try:
            read_vault(b, master)
            self.fail("the old master password still opens the vault")
        except VaultFormatError:
            pass
        self.expect(read_vault(b, "another master")[0] == [], "new master does not open the vault")

        # 4. Removal, and the CSV export read back with the csv module.
        self.run(["vault", "remove", "--vault", a, "--title", "bank"], [master])
        entries, _ = read_vault(a, master)
        self.expect([e["title"] for e in entries] == ["ایمیل کاری", "\u0001control\u001f", "تازه"],
                    "remove --title removed the wrong entry")
        out_csv = self.path("out.csv")
        self.run(["vault", "export-csv", out_csv, "--vault", a], [master])
        with open(out_csv, "rb") as f:
            raw = f.read()
        self.expect(raw.startswith(b"\xef\xbb\xbf"), "CSV has no byte-order mark")
        rows = list(csv.reader(io.StringIO(raw.decode("utf-8-sig"), newline="")))
        expected_rows = [["title", "username", "password", "note"]] + [
            [e["title"], e["username"], e["password"], e["note"]] for e in entries]
        self.expect(rows == expected_rows, f"CSV rows {rows!r}")
        buffer = io.StringIO(newline="")
        csv.writer(buffer).writerows(expected_rows)
        self.expect(raw.decode("utf-8-sig") == buffer.getvalue(), "CSV differs from the csv module's own output")
        self.expect(os.stat(out_csv).st_mode & 0o777 == 0o600, "CSV not owner-only")

        # 5. The default place is passwords.vault in the application-data folder.
        self.run(["vault", "create"], [master])
        default = os.path.join(self.path("appdata"), "Ornavet", "Tavindo", "passwords.vault")
        self.expect(read_vault(default, master)[0] == [], "no vault at the default place")


def main(argv):
    if len(argv) == 3 and argv[1] == "check-cli":
        with tempfile.TemporaryDirectory() as workdir:
            checker = Checker(argv[2], workdir)
            try:
                checker.check()
            except VaultFormatError as e:
                checker.fail(f"format: {e}")
        print("ok" if checker.failures == 0 else f"{checker.failures} failure(s)")
        return 0 if checker.failures == 0 else 1
    if len(argv) == 3 and argv[1] == "make-fixture":
        plaintext = write_vault(os.path.join(argv[2], "python_written.vault"), FIXTURE_MASTER, SAMPLE_ENTRIES)
        with open(os.path.join(argv[2], "python_written.plain.json"), "wb") as f:
            f.write(plaintext)
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))

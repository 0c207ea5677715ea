/*
 * Converts vault entries to and from their text forms: an ordered_json object per entry, a
 * hand-built JSON array that matches Python's json.dumps output, and a CSV export. The serialisers
 * build each string field through a temporary UTF-8 copy that is wiped after it is appended.
 * Parsing wipes the strings of the parsed JSON tree once the entries have been built. wipe_entries
 * is the counterpart that clears the entries themselves.
 */
#include "security/vault_entry.h"

#include "common/store_file.h"
#include "common/unicode.h"
#include "security/secure_memory.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace tavindo {

double vault_now() {
    using namespace std::chrono;
    // Dividing microseconds by 1e6 keeps the fraction, e.g. 1700000000250000 µs becomes
    // 1700000000.25.
    const auto us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return double(us) / 1e6;
}

ordered_json VaultEntry::to_dict() const {
    ordered_json d = ordered_json::object();
    d["title"] = title.toStdString();
    d["username"] = username.toStdString();
    d["password"] = password.toStdString();
    d["note"] = note.toStdString();
    d["created_at"] = created_at;
    return d;
}

// Reads a text member without an intermediate std::string copy (the texts are secrets).
static QString _text_member(const ordered_json& object, const char* key) {
    if (!object.is_object())
        return {};
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    const std::string& utf8 = it->get_ref<const std::string&>();
    return QString::fromUtf8(utf8.data(), int(utf8.size()));
}

VaultEntry VaultEntry::from_dict(const ordered_json& object) {
    VaultEntry e;
    e.title = _text_member(object, "title");
    e.username = _text_member(object, "username");
    e.password = _text_member(object, "password");
    e.note = _text_member(object, "note");
    // A non-finite created_at (NaN or infinity) becomes 0.0, so the entry compares and serialises
    // as an ordinary number.
    e.created_at = json_get<double>(object, "created_at", 0.0);
    if (!std::isfinite(e.created_at))
        e.created_at = 0.0;
    return e;
}

bool VaultEntry::operator==(const VaultEntry& other) const {
    return title == other.title && username == other.username && password == other.password && note == other.note &&
           created_at == other.created_at;
}

std::string python_float_repr(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // With no precision given, to_chars writes the shortest digits that round-trip, e.g.
    // 1700000000.25 becomes "1.70000000025e+09"; the code below then lays out those digits and the
    // exponent again.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    std::string sign;
    if (!sci.empty() && sci[0] == '-') {
        sign = "-";
        sci.erase(0, 1);
    }
    const auto e_pos = sci.find('e');
    std::string digits;
    // digits collects the significant digits without the point: "170000000025" with exponent 9 in
    // the example.
    for (std::size_t i = 0; i < e_pos; ++i) {
        if (sci[i] != '.')
            digits += sci[i];
    }
    const int exponent = std::stoi(sci.substr(e_pos + 1));
    if (exponent >= -4 && exponent < 16) { // Python switches to exponent form outside this range
        std::string text;
        if (exponent >= 0) {
            const std::size_t int_len = std::size_t(exponent) + 1;
            // int_len digits go before the point: an exponent of 9 gives 10, so 12 digits become
            // "1700000000.25"; zero ("0e+00", one digit) is padded to "0.0".
            if (digits.size() <= int_len) {
                text = digits + std::string(int_len - digits.size(), '0') + ".0";
            } else {
                text = digits.substr(0, int_len) + "." + digits.substr(int_len);
            }
        } else {
            // Exponents from -1 to -4 put zeros after the point: 0.001 ("1e-03") becomes "0." +
            // "00" + "1".
            text = "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
        }
        return sign + text;
    }
    std::string mantissa = digits.substr(0, 1);
    if (digits.size() > 1)
        mantissa += "." + digits.substr(1);
    char exp_buf[16];
    // Exponent form keeps at least two exponent digits and an explicit sign: 1e-05 stays "1e-05"
    // and 1e16 becomes "1e+16".
    std::snprintf(exp_buf, sizeof exp_buf, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return sign + mantissa + exp_buf;
}

// A JSON string as Python's json.dumps(ensure_ascii=False) writes it.
static void append_json_string(std::string& out, const QString& text) {
    QByteArray utf8 = text.toUtf8();
    out += '"';
    // Bytes of 0x80 and above are copied as they are, so multi-byte UTF-8 characters pass through
    // unescaped.
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            // The remaining control bytes get a u-escape with four lowercase hex digits (0x1F
            // gives 001f); DEL (0x7F) is left as it is.
            if (c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    wipe_bytes(utf8);
}

std::string vault_entries_json(const QList<VaultEntry>& entries) {
    std::string out;
    std::size_t estimate = 2;
    for (const VaultEntry& e : entries)
        estimate += 120 + 3 * std::size_t(e.title.size() + e.username.size() + e.password.size() + e.note.size()) * 2;
    out.reserve(estimate); // one allocation, so no stray copies of secrets are left behind by growth
    out += '[';
    bool first = true;
    for (const VaultEntry& e : entries) {
        if (!first)
            out += ", ";
        first = false;
        out += "{\"title\": ";
        append_json_string(out, e.title);
        out += ", \"username\": ";
        append_json_string(out, e.username);
        out += ", \"password\": ";
        append_json_string(out, e.password);
        out += ", \"note\": ";
        append_json_string(out, e.note);
        out += ", \"created_at\": ";
        // A non-finite time is written as 0.0, because python_float_repr would return NaN or
        // Infinity, and neither is valid JSON.
        out += python_float_repr(std::isfinite(e.created_at) ? e.created_at : 0.0);
        out += '}';
    }
    out += ']';
    return out;
}

static void wipe_json_strings(ordered_json& value) {
    if (value.is_string()) {
        // Only string values are overwritten; object keys are not visited, because iterating an
        // object yields only its values.
        wipe_bytes(value.get_ref<std::string&>());
    } else if (value.is_structured()) {
        for (auto& child : value)
            wipe_json_strings(child);
    }
}

bool parse_vault_entries(const char* data, std::size_t size, QList<VaultEntry>& out) {
    out.clear();
    // A discarded value is not an array, so a failed parse returns false.
    ordered_json parsed = parse_json_bounded(data, data + size).value;
    bool ok = parsed.is_array();
    if (ok) {
        for (const auto& item : parsed) {
            // A single non-object item makes the whole list invalid, and the entries already
            // appended are wiped below rather than kept.
            if (!item.is_object()) {
                ok = false;
                break;
            }
            out.append(VaultEntry::from_dict(item));
        }
    }
    // A discarded value holds no strings, so the wipe is skipped for it.
    if (!parsed.is_discarded())
        wipe_json_strings(parsed);
    if (!ok)
        wipe_entries(out);
    return ok;
}

static void append_csv_field(QByteArray& out, const QString& field) {
    QByteArray utf8 = field.toUtf8();
    const bool quote = utf8.contains(',') || utf8.contains('"') || utf8.contains('\n') || utf8.contains('\r');
    if (!quote) {
        out += utf8;
    } else {
        out += '"';
        // Quotes inside a quoted field are doubled: a"b is written as "a""b".
        for (char ch : utf8) {
            if (ch == '"')
                out += '"';
            out += ch;
        }
        out += '"';
    }
    wipe_bytes(utf8);
}

QByteArray vault_csv_bytes(const QList<VaultEntry>& entries) {
    int estimate = 64;
    for (const VaultEntry& e : entries)
        estimate += 16 + 3 * 2 * (e.title.size() + e.username.size() + e.password.size() + e.note.size());
    QByteArray out;
    out.reserve(estimate);
    out += "\xEF\xBB\xBF";
    out += "title,username,password,note\r\n";
    for (const VaultEntry& e : entries) {
        append_csv_field(out, e.title);
        out += ',';
        append_csv_field(out, e.username);
        out += ',';
        append_csv_field(out, e.password);
        out += ',';
        append_csv_field(out, e.note);
        out += "\r\n";
    }
    return out;
}

QString vault_masked_password(const QString& password) {
    return password.isEmpty() ? QString() : QString(VAULT_MASK_DOTS, QChar(0x25CF));
}

void wipe_entries(QList<VaultEntry>& entries) {
    // created_at is left as it is; only the four texts are overwritten before the list is emptied.
    for (VaultEntry& e : entries) {
        wipe_string(e.title);
        wipe_string(e.username);
        wipe_string(e.password);
        wipe_string(e.note);
    }
    entries.clear();
}

} // namespace tavindo

#include "kit/widgets/bidi_text.h"

#include "common/unicode.h"

#include <algorithm>

namespace tavindo {

namespace {

constexpr ushort LRI = 0x2066, RLI = 0x2067, FSI = 0x2068, PDI = 0x2069;
constexpr ushort LRE = 0x202A, RLE = 0x202B, PDF = 0x202C, LRO = 0x202D, RLO = 0x202E;

bool latin_letter_or_digit(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
           (c.isLetter() && c.script() == QChar::Script_Latin);
}

// Punctuation that belongs to a run when a Latin letter or digit follows it (paths, extensions, key names,
// versions, addresses).
bool joins_run(QChar c) {
    static const QString inner = QStringLiteral("./\\:*?=&%+_~#@-");
    return inner.contains(c);
}

// Punctuation that may start a run ("/tmp", ".pdf", "*.docx", "~/") or end it ("/tmp/out/").
bool edge_of_run(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('.') || c == QLatin1Char('*') ||
           c == QLatin1Char('~');
}

} // namespace

QString shown_path(const QString& path) {
    return ltr_isolate(path);
}

QString quoted_path(const QString& path) {
    return QStringLiteral("«") + ltr_isolate(path) + QStringLiteral("»");
}

QString isolate_latin_runs(const QString& message) {
    QString out;
    out.reserve(message.size() + 8);
    int depth = 0; // inside isolates or embeddings already there
    const int n = message.size();
    int i = 0;
    while (i < n) {
        const QChar c = message[i];
        const ushort u = c.unicode();
        if (u == LRI || u == RLI || u == FSI || u == LRE || u == RLE || u == LRO || u == RLO) {
            ++depth;
        } else if ((u == PDI || u == PDF) && depth > 0) {
            --depth;
        }
        if (depth > 0 || !(latin_letter_or_digit(c) || (edge_of_run(c) && i + 1 < n &&
                                                          (latin_letter_or_digit(message[i + 1]) ||
                                                           edge_of_run(message[i + 1]))))) {
            out += c;
            ++i;
            continue;
        }
        // A run: from here over letters, digits, joining punctuation followed by more of the run, and single
        // spaces between Latin words.
        int end = i;
        bool has_letter = false; // digits alone make a number, not a run
        while (end < n) {
            const QChar d = message[end];
            if (latin_letter_or_digit(d)) {
                has_letter = has_letter || d.isLetter();
                ++end;
            } else if (joins_run(d) && end + 1 < n &&
                       (latin_letter_or_digit(message[end + 1]) || joins_run(message[end + 1]))) {
                ++end;
            } else if (d == QLatin1Char(' ') && end + 1 < n && latin_letter_or_digit(message[end + 1]) &&
                       has_letter) {
                ++end;
            } else if (edge_of_run(d) && has_letter && d != QLatin1Char('.')) {
                ++end; // a closing slash: "/tmp/out/"
            } else {
                break;
            }
        }
        const QString run = message.mid(i, end - i);
        // A plain number needs no isolate; a run made of punctuation alone is no run.
        if (!has_letter || end == i)
            out += run;
        else
            out += ltr_isolate(run);
        i = std::max(end, i + 1);
    }
    return out;
}

} // namespace tavindo

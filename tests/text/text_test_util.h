#pragma once
// Small helpers for the text tests: readable failure output for Persian strings and table runners.

#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace tavindo::testing_util {

// The text with invisible and unusual characters spelled out, for failure messages.
inline std::string visible(const QString& text) {
    std::string out;
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        if (u == 0x200C)
            out += "<ZWNJ>";
        else if (u == '\n')
            out += "\\n";
        else if (u == '\t')
            out += "\\t";
        else if (u < 0x20 || (u >= 0x7F && u <= 0xA0) || (u >= 0x2000 && u <= 0x200F) || u == 0x3000)
            out += "<U+" + QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0')).toStdString() + ">";
        else
            out += QString(text.at(i)).toStdString();
    }
    return "\"" + out + "\"";
}

struct Case {
    const char* input;    // UTF-8; invisible characters written as \u escapes
    const char* expected; // UTF-8
};

inline QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// Runs every case of a table through `pass`.
template <typename Pass> void expect_table(const char* pass_name, Pass&& pass, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        const QString input = u8(c.input);
        const QString got = pass(input);
        EXPECT_EQ(visible(got), visible(u8(c.expected))) << pass_name << " of " << visible(input);
    }
}

} // namespace tavindo::testing_util

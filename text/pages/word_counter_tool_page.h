#pragma once
// The tool page "شمارش کلمات": live figures of a typed or pasted text (words, characters, sentences,
// paragraphs, lines, distinct words, reading time) and its most frequent words.

#include "text/word_counter.h"

#include <QMap>
#include <QWidget>

class QLabel;
class QTextEdit;

namespace tavindo {

class AppServices;
class StatTile;

class WordCounterToolPage : public QWidget {
    Q_OBJECT
public:
    explicit WordCounterToolPage(AppServices& app, QWidget* parent = nullptr);

public slots:
    void update_word_counter();
    void paste_word_counter_text();

public:
    QTextEdit* wc_text = nullptr;
    // words, chars, chars_no_spaces, sentences, paragraphs, lines, unique_words, reading_minutes
    QMap<QString, StatTile*> wc_tiles;
    QLabel* wc_frequent_label = nullptr;

private:
    AppServices& app_;
};

QWidget* create_word_counter_tool(AppServices& app);

} // namespace tavindo

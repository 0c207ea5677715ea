#pragma once
// Spelling while typing: wrong words underlined in a text field, a context menu with suggestions,
// "افزودن به واژه‌نامه" and "نادیده گرفتن", and the count of wrong words in the status line while
// the field has the focus. One checker serves the whole program: it is loaded on its own thread on first use and checks
// paragraphs there; the GUI thread only looks results up (typing never waits for hunspell). The setting
// `spell_check` switches it off everywhere.

#include "spell/spell_checker.h"
#include "spell/spell_user_words.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QThread>
#include <memory>

class QMenu;
class QPlainTextEdit;
class QTextEdit;
class QTimer;

namespace tavindo {

class AppServices;

// One paragraph's text and its wrong places (what the checking thread sends back).
struct SpellBlockResult {
    QString text;
    QVector<SpellIssue> issues;
};

class SpellService : public QObject {
    Q_OBJECT
public:
    // The program's one service (created on first use, owned by the application object). The first call
    // decides the folder of the user's dictionary and reads the on/off setting.
    static SpellService& instance(AppServices& app);
    // The service if it exists yet.
    static SpellService* existing();
    ~SpellService() override;

    bool enabled() const { return enabled_; }
    // Stores nothing: the settings page writes the setting, then calls this.
    void set_enabled(bool on);
    // True once the word list is loaded (and available).
    bool ready() const { return checker_ != nullptr && checker_->available(); }
    // Blocks until loading ended (tests and benchmarks); false when the word list is missing.
    bool wait_until_ready(int timeout_ms = 20000);
    SpellChecker* checker() const { return checker_.get(); }
    UserSpellWords& user_words() { return user_words_; }

    // Checked paragraph texts, or nullptr while unknown; `request` queues a text for the checking thread.
    const QVector<SpellIssue>* cached(const QString& text) const;
    void request(const QString& text);
    // True while requests are queued or being checked.
    bool busy() const { return !pending_.isEmpty() || !queue_.isEmpty(); }

    // The word goes into the user's dictionary file (the result tells whether the file was written).
    SpellWordsSave add_user_word(const QString& word);
    // The word counts as right until the program ends.
    void ignore_word(const QString& word);

signals:
    void enabled_changed(bool on);
    void ready_changed();
    // The accepted words changed: every field checks again.
    void words_changed();
    void blocks_checked(const QSet<QString>& texts);
    // Internal: to the checking thread.
    void check_requested(const QStringList& texts, quint64 generation);

private:
    SpellService(const QString& data_dir, bool enabled, QObject* parent);
    void flush();
    void take_results(const QVector<SpellBlockResult>& results, quint64 generation);
    void accepted_words_changed();

    bool enabled_ = true;
    std::shared_ptr<SpellChecker> checker_;
    UserSpellWords user_words_;
    QThread thread_;
    QHash<QString, QVector<SpellIssue>> cache_;
    QSet<QString> pending_;
    QStringList queue_;
    bool flush_scheduled_ = false;
    bool loading_done_ = false;
    quint64 generation_ = 0; // counts changes of the accepted words: older results are dropped
};

// Underlines the wrong words of one document from the service's results.
class SpellHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    SpellHighlighter(QTextDocument* document, SpellService& service);

    // The wrong places of the block as last shown (positions inside the block).
    static QVector<SpellIssue> block_issues(const QTextBlock& block);
    // Wrong words of the whole document as last shown.
    int wrong_count() const;

signals:
    void count_changed(int count);

public:
    // Marks again without touching the document's edit history or its change signals.
    void refresh_block(const QTextBlock& block);
    void refresh_all();

protected:
    void highlightBlock(const QString& text) override;

private:
    QVector<SpellIssue> issues_for(const QTextBlock& block, const QString& text);
    static QTextCharFormat mark_format();
    void on_checked(const QSet<QString>& texts);
    void schedule_count();

    SpellService& service_;
    QVector<QTextBlock> waiting_;
    QTimer* count_timer_ = nullptr;
    int last_count_ = -1;
};

// What attach_spell_check leaves on a field (a child of it): the highlighter, the context menu, the status.
class SpellAttachment : public QObject {
    Q_OBJECT
public:
    SpellAttachment(QWidget* edit, QTextDocument* document, AppServices& app);

    SpellHighlighter* highlighter() const { return highlighter_; }
    // The field's context menu at `pos` (widget coordinates): suggestions and the two word actions above the
    // standard entries when the place is a wrong word. The caller owns it.
    QMenu* build_context_menu(const QPoint& pos);
    // The status line text for `count` wrong words.
    static QString status_text(int count);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_count(int count);
    void set_active(bool on);

    QWidget* edit_;
    QTextDocument* document_;
    AppServices& app_;
    SpellService& service_;
    SpellHighlighter* highlighter_ = nullptr;
};

// Attaches spelling to a text field (returns the attachment, a child of the field).
SpellAttachment* attach_spell_check(QTextEdit* edit, AppServices& app);
SpellAttachment* attach_spell_check(QPlainTextEdit* edit, AppServices& app);
// The field's attachment, or nullptr.
SpellAttachment* spell_attachment(QWidget* edit);

} // namespace tavindo

Q_DECLARE_METATYPE(tavindo::SpellBlockResult)

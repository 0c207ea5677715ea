/*
 * Marks misspelled words in text edits, with the checking done on a background thread.
 * SpellService is created once per process. It builds the checker on its thread, sends requested
 * paragraph texts there in batches and caches each text's issues, dropping results whose
 * generation is older than the last change of accepted words. SpellHighlighter reads the cache for
 * each block, keeps old marks that still fit while a text waits, and repaints waiting blocks when
 * blocks_checked arrives. SpellAttachment ties one edit to the service, shows the wrong-word count
 * in the status bar while the edit has focus, and adds suggestions, add-word and ignore to its
 * context menu.
 */
#include "kit/widgets/spell_check.h"

#include "common/digits.h"
#include "kit/services.h"
#include "kit/settings.h"
#include "kit/theme/theme.h"
#include "kit/widgets/feedback.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTextEdit>
#include <QTimer>

namespace tavindo {

namespace {

// Set by instance and cleared by the destructor. The service's parent is the application object,
// so it lasts until the application object goes.
SpellService* the_service = nullptr;

// Stored on each block: its text and wrong places when last shown.
class SpellBlockData : public QTextBlockUserData {
public:
    // The text is kept so carried_issues can work out by how much an edit changed the paragraph's
    // length.
    QString text;
    QVector<SpellIssue> issues;
};

// Until the new text of an edited paragraph is checked, the old marks that still fit stay (no flicker):
// a wrong word still at its place, or moved by the length change of the edit.
QVector<SpellIssue> carried_issues(const SpellBlockData* old, const QString& text) {
    QVector<SpellIssue> out;
    if (!old)
        return out;
    // Each old issue is tried at its old start, then shifted by the length change. For example,
    // "bb" at 3 in "aa bb" becomes "xaa bb" after typing x in front: delta is 1, offset 3 gives "
    // b", offset 4 gives "bb", so the mark moves to 4. Issues matching at neither place are
    // dropped.
    const int delta = text.size() - old->text.size();
    for (const SpellIssue& issue : old->issues) {
        for (const int start : {issue.start, issue.start + delta}) {
            if (start >= 0 && text.midRef(start, issue.length) == issue.word) {
                SpellIssue moved = issue;
                moved.start = start;
                out.append(moved);
                break;
            }
        }
    }
    return out;
}

// The wrong place of `block` at `offset` (inside the block), or nullptr.
const SpellIssue* issue_at(const QVector<SpellIssue>& issues, int offset) {
    for (const SpellIssue& issue : issues) {
        // The end offset counts too, so a click just after the word's last letter still finds it.
        // The first matching issue wins.
        if (offset >= issue.start && offset <= issue.start + issue.length)
            return &issue;
    }
    return nullptr;
}

} // namespace

// --- Service ------------------------------------------------------------------------------------------------

SpellService& SpellService::instance(AppServices& app) {
    if (!the_service) {
        // The setting is read only on the first call; later calls return the existing service
        // whatever `app` they pass.
        const bool on = read_setting_int(app.settings(), settings_keys::SPELL_CHECK) != 0;
        the_service = new SpellService(app.data_dir(), on, QCoreApplication::instance());
    }
    return *the_service;
}

SpellService* SpellService::existing() {
    return the_service;
}

SpellService::SpellService(const QString& data_dir, bool enabled, QObject* parent)
    : QObject(parent), enabled_(enabled),
      user_words_(QDir(data_dir).filePath(QStringLiteral("user_spell_words.json"))) {
    qRegisterMetaType<QVector<SpellBlockResult>>("QVector<SpellBlockResult>");
    thread_.setObjectName(QStringLiteral("spell-check"));
    thread_.start(QThread::LowPriority);
    // Lambdas whose context object is this worker run on the checking thread. The worker is
    // deleted when the thread finishes.
    auto* worker = new QObject;
    worker->moveToThread(&thread_);
    connect(&thread_, &QThread::finished, worker, &QObject::deleteLater);
    // The user words are read here, on the calling thread, and copied into the lambda.
    const QStringList words = user_words_.words();
    // Load on the checking thread, then hand the checker over.
    QMetaObject::invokeMethod(
        worker,
        [this, words] {
            auto checker = std::make_shared<SpellChecker>();
            checker->set_user_words(words);
            QMetaObject::invokeMethod(
                this,
                [this, checker] {
                    checker_ = checker;
                    loading_done_ = true;
                    emit ready_changed();
                    flush();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    // check_requested reaches the worker as a queued call on the checking thread. Each batch's
    // results are posted back to the service's thread together with the generation they were
    // requested under.
    connect(
        this, &SpellService::check_requested, worker,
        [this](const QStringList& texts, quint64 generation) {
            // Runs on the checking thread; checker_ was set before any request was sent.
            const std::shared_ptr<SpellChecker> checker = checker_;
            QVector<SpellBlockResult> results;
            results.reserve(texts.size());
            for (const QString& text : texts)
                results.append({text, checker->check_text(text, false)});
            QMetaObject::invokeMethod(
                this, [this, results, generation] { take_results(results, generation); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

SpellService::~SpellService() {
    // wait blocks until the thread's event loop ends, so a batch in progress finishes before the
    // service goes away.
    thread_.requestInterruption();
    thread_.quit();
    thread_.wait();
    if (the_service == this)
        the_service = nullptr;
}

void SpellService::set_enabled(bool on) {
    if (on == enabled_)
        return;
    enabled_ = on;
    emit enabled_changed(on);
}

bool SpellService::wait_until_ready(int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    // The event loop is spun in slices of up to 20 ms so the queued hand-over can be delivered.
    // The result is ready(), not loading_done_.
    while (!loading_done_ && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return ready();
}

const QVector<SpellIssue>* SpellService::cached(const QString& text) const {
    auto it = cache_.constFind(text);
    // The pointer points into cache_, so it is valid only until the cache is next inserted into or
    // cleared.
    return it == cache_.constEnd() ? nullptr : &*it;
}

void SpellService::request(const QString& text) {
    // pending_ holds texts that are queued or already sent, so asking for the same text twice
    // sends it once.
    if (pending_.contains(text))
        return;
    pending_.insert(text);
    queue_ << text;
    // A single zero-delay flush per event-loop turn gathers all the requests made in one
    // highlighting pass.
    if (!flush_scheduled_ && loading_done_) {
        flush_scheduled_ = true;
        QTimer::singleShot(0, this, &SpellService::flush);
    }
}

void SpellService::flush() {
    flush_scheduled_ = false;
    if (!ready() || queue_.isEmpty()) {
        // If loading finished but ready() is false, queued texts could never be checked, so they
        // are dropped. Before loading finishes they are kept for the hand-over flush.
        if (loading_done_ && !ready()) {
            queue_.clear();
            pending_.clear();
        }
        return;
    }
    // Paragraphs go in batches so that results of the first ones come back while later ones are checked.
    while (!queue_.isEmpty()) {
        // Texts go out in batches of at most 64. For example, 150 queued texts go as 64, 64 and
        // 22.
        const int take = qMin(64, queue_.size());
        emit check_requested(queue_.mid(0, take), generation_);
        queue_.erase(queue_.begin(), queue_.begin() + take);
    }
}

void SpellService::take_results(const QVector<SpellBlockResult>& results, quint64 generation) {
    if (generation != generation_)
        return; // checked before the accepted words changed: the texts were asked for again
    // The cache is wiped whole once it holds more than 20000 texts, which bounds its size.
    if (cache_.size() > 20000)
        cache_.clear();
    QSet<QString> texts;
    for (const SpellBlockResult& result : results) {
        // Removing the text from pending_ lets it be requested again after a later cache clear.
        pending_.remove(result.text);
        cache_.insert(result.text, result.issues);
        texts.insert(result.text);
    }
    if (!texts.isEmpty())
        emit blocks_checked(texts);
}

void SpellService::accepted_words_changed() {
    // Raising the generation makes take_results drop batches already on the worker. words_changed
    // makes every attached highlighter run refresh_all, which asks for all texts again.
    ++generation_;
    cache_.clear();
    pending_.clear();
    queue_.clear();
    emit words_changed();
}

SpellWordsSave SpellService::add_user_word(const QString& word) {
    // The word reaches the live checker and clears the cache even when saving it reports an error
    // in the returned value.
    const SpellWordsSave saved = user_words_.add_word(word);
    if (checker_)
        checker_->accept_word(word);
    accepted_words_changed();
    return saved;
}

void SpellService::ignore_word(const QString& word) {
    // Unlike add_user_word, nothing is written to the user-words file; only the live checker
    // accepts the word.
    if (checker_)
        checker_->accept_word(word);
    accepted_words_changed();
}

// --- Highlighter --------------------------------------------------------------------------------------------

SpellHighlighter::SpellHighlighter(QTextDocument* document, SpellService& service)
    : QSyntaxHighlighter(document), service_(service) {
    count_timer_ = new QTimer(this);
    count_timer_->setSingleShot(true);
    // The single-shot timer restarts on each change, so the count is taken 300 ms after changes
    // stop, and count_changed is emitted only when the number differs from the last one.
    count_timer_->setInterval(300);
    connect(count_timer_, &QTimer::timeout, this, [this] {
        const int count = wrong_count();
        if (count != last_count_) {
            last_count_ = count;
            emit count_changed(count);
        }
    });
    connect(&service_, &SpellService::blocks_checked, this, &SpellHighlighter::on_checked);
}

QVector<SpellIssue> SpellHighlighter::issues_for(const QTextBlock& block, const QString& text) {
    // The static_cast relies on every user-data object on this document's blocks being a
    // SpellBlockData.
    auto* data = static_cast<SpellBlockData*>(block.userData());
    QVector<SpellIssue> issues;
    // When checking is off, not ready, or the text is empty, the issues stay empty, so any old
    // marks are cleared.
    if (service_.enabled() && service_.ready() && !text.isEmpty()) {
        if (const QVector<SpellIssue>* known = service_.cached(text)) {
            issues = *known;
        } else {
            // On a cache miss, the old marks that still fit are shown meanwhile, and the block is
            // remembered once in waiting_ for on_checked.
            issues = carried_issues(data, text);
            service_.request(text);
            if (!waiting_.contains(block))
                waiting_.append(block);
        }
    }
    // Only the number of issues is compared, plus a block that has no data yet. Two marks moved to
    // two other places do not restart the count timer.
    const bool changed = !data || data->issues.size() != issues.size();
    if (data) {
        data->text = text;
        data->issues = issues;
    } else if (!issues.isEmpty()) {
        data = new SpellBlockData;
        data->text = text;
        data->issues = issues;
        const_cast<QTextBlock&>(block).setUserData(data);
    }
    if (changed)
        schedule_count();
    return issues;
}

QTextCharFormat SpellHighlighter::mark_format() {
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(QColor(THEME.p.error));
    return format;
}

void SpellHighlighter::highlightBlock(const QString& text) {
    const QTextCharFormat format = mark_format();
    for (const SpellIssue& issue : issues_for(currentBlock(), text))
        setFormat(issue.start, issue.length, format);
}

// Marks one block anew outside an edit. QSyntaxHighlighter::rehighlightBlock would do it inside an edit block of
// the document, which Qt reports as a change of the text (textChanged): pages would rebuild previews and drafts
// would count as edited. Setting the layout's formats and marking the block dirty only repaints it.
void SpellHighlighter::refresh_block(const QTextBlock& block) {
    if (!block.isValid() || !block.layout())
        return;
    const QTextCharFormat format = mark_format();
    QVector<QTextLayout::FormatRange> ranges;
    for (const SpellIssue& issue : issues_for(block, block.text()))
        ranges.append({issue.start, issue.length, format});
    // With no marks to set and none to clear, the block is left alone and not repainted.
    if (ranges.isEmpty() && block.layout()->formats().isEmpty())
        return;
    block.layout()->setFormats(ranges);
    document()->markContentsDirty(block.position(), block.length());
}

void SpellHighlighter::refresh_all() {
    if (!document())
        return;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        refresh_block(block);
}

void SpellHighlighter::on_checked(const QSet<QString>& texts) {
    QVector<QTextBlock> still;
    // waiting_ is swapped out before the loop because refresh_block, through issues_for, can
    // append to it while the loop runs.
    const QVector<QTextBlock> waiting = std::exchange(waiting_, {});
    QSet<int> done;
    for (const QTextBlock& block : waiting) {
        // Blocks that are invalid, belong to another document, or were already refreshed in this
        // pass under the same number are skipped.
        if (!block.isValid() || block.document() != document() || done.contains(block.blockNumber()))
            continue;
        if (texts.contains(block.text())) {
            done.insert(block.blockNumber());
            refresh_block(block);
        } else if (service_.cached(block.text()) == nullptr) {
            still.append(block);
        }
    }
    waiting_ += still;
}

void SpellHighlighter::schedule_count() {
    count_timer_->start();
}

QVector<SpellIssue> SpellHighlighter::block_issues(const QTextBlock& block) {
    const auto* data = static_cast<const SpellBlockData*>(block.userData());
    return data ? data->issues : QVector<SpellIssue>();
}

int SpellHighlighter::wrong_count() const {
    int count = 0;
    if (!document())
        return 0;
    // The count sums the stored issues of every block, so blocks that were never highlighted add
    // nothing.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (const auto* data = static_cast<const SpellBlockData*>(block.userData()))
            count += data->issues.size();
    }
    return count;
}

// --- Attachment ---------------------------------------------------------------------------------------------

SpellAttachment::SpellAttachment(QWidget* edit, QTextDocument* document, AppServices& app)
    : QObject(edit), edit_(edit), document_(document), app_(app), service_(SpellService::instance(app)) {
    // The object name is what spell_attachment looks for. Parenting to the edit deletes the
    // attachment, and with it the highlighter, together with the edit.
    setObjectName(QStringLiteral("SpellAttachment"));
    highlighter_ = new SpellHighlighter(document, service_);
    highlighter_->setParent(this);
    // A change of readiness, accepted words or the on/off switch re-marks the whole document
    // without touching its text.
    connect(&service_, &SpellService::ready_changed, highlighter_, &SpellHighlighter::refresh_all);
    connect(&service_, &SpellService::words_changed, highlighter_, &SpellHighlighter::refresh_all);
    connect(&service_, &SpellService::enabled_changed, highlighter_, &SpellHighlighter::refresh_all);
    connect(highlighter_, &SpellHighlighter::count_changed, this, &SpellAttachment::show_count);
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu* menu = build_context_menu(pos);
        if (!menu)
            return;
        // The menu deletes itself when closed, because a new one is built for every request.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        auto* area = qobject_cast<QAbstractScrollArea*>(edit_);
        // For scroll areas, pos is in viewport coordinates, so it is mapped to the screen from the
        // viewport.
        menu->popup(area ? area->viewport()->mapToGlobal(pos) : edit_->mapToGlobal(pos));
    });
    // The filter updates the status text when the edit gains focus.
    edit->installEventFilter(this);
}

QString SpellAttachment::status_text(int count) {
    if (count == 0)
        return QStringLiteral("غلط‌یاب: واژه نادرستی پیدا نشد");
    return QStringLiteral("غلط‌یاب: %1 واژه نادرست").arg(persianize_digits(QString::number(count)));
}

void SpellAttachment::show_count(int count) {
    // Only the edit that has focus writes to the shared status bar.
    if (edit_->hasFocus() && service_.enabled())
        app_.set_status(status_text(count));
}

bool SpellAttachment::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::FocusIn && service_.enabled() && service_.ready())
        app_.set_status(status_text(highlighter_->wrong_count()));
    return QObject::eventFilter(watched, event);
}

QMenu* SpellAttachment::build_context_menu(const QPoint& pos) {
    // `pos` is in the viewport's coordinates (as customContextMenuRequested gives it for scroll areas).
    QMenu* menu = nullptr;
    QTextCursor cursor;
    bool read_only = true;
    if (auto* text_edit = qobject_cast<QTextEdit*>(edit_)) {
        cursor = text_edit->cursorForPosition(pos);
        menu = text_edit->createStandardContextMenu(pos);
        read_only = text_edit->isReadOnly();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit_)) {
        cursor = plain->cursorForPosition(pos);
        menu = plain->createStandardContextMenu(pos);
        read_only = plain->isReadOnly();
    }
    if (!menu)
        return nullptr;
    menu->setLayoutDirection(Qt::RightToLeft);
    // A read-only edit, a switched-off or not-ready service, or a null cursor gets only the
    // standard menu.
    if (cursor.isNull() || read_only || !service_.enabled() || !service_.ready())
        return menu;
    const QTextBlock block = cursor.block();
    const QVector<SpellIssue> issues = SpellHighlighter::block_issues(block);
    // The cursor's document position minus the block's position gives the offset inside the block
    // that issue_at expects.
    const SpellIssue* found = issue_at(issues, cursor.position() - block.position());
    if (!found)
        return menu;
    // The issue is copied because the lambdas below outlive the local issues vector.
    const SpellIssue issue = *found;
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    QList<QAction*> added;
    // A pair written apart ("می شود") is checked as the text it is; a word on its own.
    const bool pair = issue.word.contains(QLatin1Char(' ')) || issue.word.contains(QChar(0x00A0));
    QStringList choices;
    if (pair) {
        for (const SpellIssue& again : service_.checker()->check_text(issue.word, true)) {
            // Only the issue that spans the whole pair, starting at 0 with the same length,
            // supplies the suggestions.
            if (again.start == 0 && again.length == issue.length)
                choices = again.suggestions;
        }
    } else {
        choices = service_.checker()->suggest(issue.word, 6);
    }
    const int block_position = block.position();
    // The QPointer makes a click after the document is gone do nothing. The block position is
    // captured now, so the handler compares the selected text with the word before replacing it.
    QPointer<QTextDocument> document = document_;
    for (const QString& suggestion : choices) {
        auto* action = new QAction(suggestion, menu);
        QFont bold = action->font();
        bold.setBold(true);
        action->setFont(bold);
        connect(action, &QAction::triggered, this, [document, block_position, issue, suggestion] {
            if (!document)
                return;
            QTextCursor edit(document);
            edit.setPosition(block_position + issue.start);
            edit.setPosition(block_position + issue.start + issue.length, QTextCursor::KeepAnchor);
            if (edit.selectedText() != issue.word)
                return; // the text changed under the menu
            // insertText replaces the selected word in one step.
            edit.insertText(suggestion);
        });
        added << action;
    }
    if (choices.isEmpty()) {
        auto* none = new QAction(QStringLiteral("پیشنهادی نیست"), menu);
        none->setEnabled(false);
        added << none;
    }
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    added << separator;
    // A pair written apart is not one word to learn.
    if (!pair) {
        auto* add = new QAction(QStringLiteral("افزودن به واژه‌نامه"), menu);
        add->setObjectName(QStringLiteral("SpellAddWord"));
        connect(add, &QAction::triggered, this, [this, issue] {
            const SpellWordsSave saved = service_.add_user_word(issue.word);
            if (!saved.error.isEmpty())
                Toast::show_message(edit_, saved.error, Tone::Warn, 6000);
            else
                app_.set_status(
                    QStringLiteral("«%1» به واژه‌نامه شما افزوده شد").arg(issue.word));
        });
        added << add;
    }
    auto* ignore = new QAction(QStringLiteral("نادیده گرفتن"), menu);
    ignore->setObjectName(QStringLiteral("SpellIgnoreWord"));
    connect(ignore, &QAction::triggered, this, [this, issue] { service_.ignore_word(issue.word); });
    added << ignore;
    auto* end = new QAction(menu);
    end->setSeparator(true);
    added << end;
    // The spell items go before the standard menu's first action, or at the end if the menu was
    // empty.
    menu->insertActions(first, added);
    return menu;
}

SpellAttachment* attach_spell_check(QTextEdit* edit, AppServices& app) {
    return new SpellAttachment(edit, edit->document(), app);
}

SpellAttachment* attach_spell_check(QPlainTextEdit* edit, AppServices& app) {
    return new SpellAttachment(edit, edit->document(), app);
}

SpellAttachment* spell_attachment(QWidget* edit) {
    // Only direct children named as the constructor names the attachment are found; a null edit
    // gives nullptr.
    return edit ? edit->findChild<SpellAttachment*>(QStringLiteral("SpellAttachment"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

} // namespace tavindo

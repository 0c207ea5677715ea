// The letter page's mail merge: the current letter for every checked contact, each with its own number, one
// file each, on the page's job runner.
#include "letters/letter_docx.h"
#include "letters/pages/letter_page.h"
#include "letters/pages/letter_page_util.h"

#include "common/digits.h"
#include "common/output_files.h"
#include "common/user_error.h"
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/theme/theme.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMutex>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <memory>

namespace tavindo {

using namespace letter_page_util;

namespace {

// The snapshot a merge worker renders from (never touched by the GUI thread while the job runs).
struct MergeSnapshot {
    LetterTemplate tpl;
    LetterValues values;
    LetterRenderOptions options;
    bool docx = false;
    QString font; // the application font, read on the GUI thread
    QString folder;
    QMap<QString, LetterMergeItem> items; // by contact label
    QMutex mutex;
    QVector<std::pair<LetterMergeItem, LetterDocument>> made; // guarded by mutex
};

} // namespace

QWidget* LetterPage::_build_letter_merge_card() {
    merge_card = new CollapsibleCard(QStringLiteral("ساخت گروهی برای چند مخاطب"), false);
    merge_card->add(make_label(
        QStringLiteral(
            "همین نامه، با همین فرم و همین لحن، برای هر مخاطب انتخاب\u200cشده یک فایل جدا ساخته می\u200cشود. "
            "خروجی ورد و متنی است؛ برای پی\u200cدی\u200cاف و چاپ، نامه هر مخاطب را از دفترچه انتخاب و "
            "جداگانه بگیرید."),
        QStringLiteral("Muted"), Qt::AlignRight | Qt::AlignVCenter, true));
    merge_list = new QListWidget;
    merge_list->setMinimumHeight(150);
    merge_list->setSelectionMode(QAbstractItemView::NoSelection);
    merge_card->add(merge_list);
    auto* check_all = make_button(QStringLiteral("انتخاب همه"), ButtonKind::Text);
    auto* uncheck_all = make_button(QStringLiteral("برداشتن همه"), ButtonKind::Text);
    connect(check_all, &QPushButton::clicked, this, [this] { _set_letter_merge_checks(true); });
    connect(uncheck_all, &QPushButton::clicked, this, [this] { _set_letter_merge_checks(false); });
    merge_card->add(row({check_all, uncheck_all, nullptr}));
    merge_format = new QComboBox;
    merge_format->addItem(QStringLiteral("فایل ورد (DOCX)"));
    merge_format->addItem(QStringLiteral("فایل متنی (TXT)"));
    merge_format->setCurrentIndex(0);
    merge_card->add(field_row(QStringLiteral("قالب خروجی:"), {merge_format, nullptr}));
    merge_number_check = new QCheckBox(QStringLiteral("برای هر نامه یک شماره تازه از پروفایل بگیر"));
    merge_number_check->setChecked(true);
    merge_history_check = new QCheckBox(QStringLiteral("نامه\u200cها در تاریخچه ذخیره شوند"));
    merge_card->add(merge_number_check);
    merge_card->add(merge_history_check);
    merge_button = make_button(QStringLiteral("📨 ساخت نامه\u200cها"), ButtonKind::Filled);
    merge_status = make_label(QString(), QStringLiteral("Muted"));
    merge_card->add(row({merge_button, merge_status, nullptr}));
    std::tie(merge_progress, merge_runner) = app_._new_progress();
    merge_card->add(merge_progress);
    connect(merge_button, &QPushButton::clicked, this, &LetterPage::run_letter_merge);
    return merge_card;
}

// --- Mail merge -----------------------------------------------------------------------------------------------

void LetterPage::_refresh_letter_merge_list() {
    QSet<QString> checked;
    for (int i = 0; i < merge_list->count(); ++i)
        if (merge_list->item(i)->checkState() == Qt::Checked)
            checked.insert(merge_list->item(i)->text());
    merge_list->clear();
    for (const LetterContact& c : letter_book.contacts) {
        auto* item = new QListWidgetItem(c.label, merge_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(c.label) ? Qt::Checked : Qt::Unchecked);
    }
}

void LetterPage::_set_letter_merge_checks(bool checked) {
    for (int i = 0; i < merge_list->count(); ++i)
        merge_list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QVector<LetterContact> LetterPage::_selected_letter_merge_contacts() const {
    QVector<LetterContact> out;
    for (int i = 0; i < merge_list->count(); ++i) {
        if (merge_list->item(i)->checkState() != Qt::Checked)
            continue;
        for (const LetterContact& c : letter_book.contacts)
            if (c.label == merge_list->item(i)->text()) {
                out.append(c);
                break;
            }
    }
    return out;
}

void LetterPage::run_letter_merge() {
    const LetterTemplate* tpl = _current_letter_template();
    if (!tpl) {
        Toast::show_message(app_.window_widget(), NO_TEMPLATE_TOAST, Tone::Warn);
        return;
    }
    const QVector<LetterContact> contacts = _selected_letter_merge_contacts();
    if (contacts.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("حداقل یک مخاطب را تیک بزنید"), Tone::Warn);
        return;
    }
    if (merge_runner->busy()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("یک کار دیگر در جریان است؛ صبر کنید یا لغوش کنید"),
                            Tone::Warn);
        return;
    }
    const QString folder = get_existing_directory(app_.window_widget(), QStringLiteral("پوشه ذخیره نامه\u200cها"),
                                                  app_._default_output_dir());
    if (folder.isEmpty())
        return;
    app_._remember_output_dir(folder);

    auto snap = std::make_shared<MergeSnapshot>();
    LetterProfile* profile = _current_letter_profile();
    QStringList labels;
    for (const LetterContact& c : contacts) {
        LetterMergeItem item;
        item.contact = c;
        if (merge_number_check->isChecked() && profile) {
            try {
                item.number = consume_letter_number(*profile, year_spin->value());
            } catch (const UserError& e) {
                warn(app_.window_widget(), e.message());
                break;
            }
        } else {
            item.number = trimmed_text(number_edit);
        }
        snap->items.insert(c.label, item);
        labels << c.label;
    }
    if (merge_number_check->isChecked() && profile) {
        _save_letter_book();
        _sync_letter_profile_summary();
    }
    if (labels.isEmpty())
        return;
    snap->tpl = *tpl;
    snap->values = _letter_field_values();
    snap->options.tone_name = tone_combo->currentText();
    if (profile)
        snap->options.profile = *profile;
    snap->options.header = _current_letter_header();
    snap->options.subject_override = subject_edit->text();
    snap->options.extra_paragraph = extra_edit->toPlainText();
    snap->options.extra_position = extra_position_combo->currentText();
    snap->options.length = length_combo->currentText();
    snap->docx = merge_format->currentIndex() == 0;
    snap->font = APP_FONT_FAMILY;
    snap->folder = folder;
    const bool to_history = merge_history_check->isChecked();

    BatchJob::Handler handler = [snap](const QString& label) -> QString {
        const LetterMergeItem item = snap->items.value(label);
        LetterRenderOptions options = snap->options;
        options.contact = item.contact;
        options.header.number = item.number;
        check_letter_input_sizes(snap->tpl, snap->values, options);
        const LetterDocument doc = render_letter(snap->tpl, snap->values, options);
        QString name = item.contact.label + QStringLiteral(" — ") + doc.subject;
        const QString strip = QStringLiteral(" —");
        while (!name.isEmpty() && strip.contains(name.front()))
            name.remove(0, 1);
        while (!name.isEmpty() && strip.contains(name.back()))
            name.chop(1);
        // Both writers take a free name: a letter never replaces a file already in the folder.
        const QString stem = QDir(snap->folder).filePath(letter_file_stem(name));
        const QString written = snap->docx
                                    ? save_letter_docx(doc, stem + QStringLiteral(".docx"), snap->font)
                                    : save_letter_text(doc, _letter_unique_output_path(stem + QStringLiteral(".txt"),
                                                                                       QStringLiteral(".txt")));
        QMutexLocker lock(&snap->mutex);
        snap->made.append({item, doc});
        return written;
    };
    auto errors = std::make_shared<QStringList>();
    auto job = std::make_shared<BatchJob>(labels, handler, [](const QString& label) { return label; });
    const QString template_key = tpl->key, template_title = tpl->title;
    const QString profile_name = profile ? profile->name : QString();
    merge_runner->start(
        job, labels.size(),
        [this, snap, errors, to_history, folder, template_key, template_title, profile_name](int ok, int failed,
                                                                                             const QVariant&) {
            if (to_history) {
                QMutexLocker lock(&snap->mutex);
                // add_history puts each entry in front: add in reverse so the first letter ends up first.
                for (auto it = snap->made.crbegin(); it != snap->made.crend(); ++it) {
                    LetterHistoryItem h;
                    h.saved_at = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
                    h.template_key = template_key;
                    h.title = template_title;
                    h.subject = it->second.subject;
                    h.recipient = it->second.address_lines.join(QStringLiteral(" — "));
                    h.number = it->first.number;
                    h.date_text = snap->options.header.date_text;
                    h.tone = snap->options.tone_name;
                    h.layout = snap->options.header.layout;
                    h.length = snap->options.length;
                    h.extra_position = snap->options.extra_position;
                    h.profile = profile_name;
                    h.values = snap->values;
                    h.attachment = snap->options.header.attachment;
                    h.extra = snap->options.extra_paragraph;
                    h.text = letter_plain_text(it->second);
                    letter_book.add_history(h);
                }
                if (!snap->made.isEmpty()) {
                    _save_letter_book();
                    _refresh_letter_history();
                }
            }
            QString text = persianize_digits(QString::number(ok)) + QStringLiteral(" نامه ساخته شد");
            if (failed > 0)
                text += QStringLiteral(" — ") + persianize_digits(QString::number(failed)) + QStringLiteral(" خطا");
            merge_status->setText(text);
            Toast::show_message(app_.window_widget(), text, failed == 0 ? Tone::Success : Tone::Warn, 5000);
            app_.set_status(text);
            if (!errors->isEmpty())
                warn(app_.window_widget(), QStringLiteral("خطاها:\n") + errors->mid(0, 10).join(QLatin1Char('\n')),
                     QStringLiteral("گزارش خطا"));
            else if (ok > 0)
                app_._offer_open_folder(folder);
        },
        {},
        [errors](const QString& item, const QString& message) {
            errors->append(item + QStringLiteral(": ") + message);
        },
        QStringLiteral("در حال ساخت نامه\u200cها..."));
}

} // namespace tavindo

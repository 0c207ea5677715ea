/*
 * Turns a contact list into numbered merge items, then renders and writes one letter file per
 * item, and builds history entries for the letters that were made. letter_merge_items takes every
 * number up front. merge_letters walks the items in order and hands each to make_merge_letter,
 * catching any exception so one failed letter does not stop the rest. letter_merge_history then
 * copies the shared setup, plus each letter's own subject, recipient, number and text, into
 * entries that add_letter_merge_history puts in the book.
 */
#include "letters/letter_merge.h"

#include "common/jobs.h"
#include "common/user_error.h"
#include "letters/letter_book.h"
#include "letters/letter_docx.h"
#include "letters/letter_pages.h"
#include "text/text_helpers.h"

#include <QDir>

namespace tavindo {

const QVector<LetterMergeFormatInfo>& letter_merge_formats() {
    static const QVector<LetterMergeFormatInfo> formats = {
        {LetterMergeFormat::Docx, QStringLiteral("فایل ورد (DOCX)"), QStringLiteral("docx"), QStringLiteral(".docx"),
         true},
        {LetterMergeFormat::Text, QStringLiteral("فایل متنی (TXT)"), QStringLiteral("txt"), QStringLiteral(".txt"),
         true},
        {LetterMergeFormat::Pdf, QStringLiteral("پی\u200cدی\u200cاف (PDF)"), QStringLiteral("pdf"),
         QStringLiteral(".pdf"), false},
    };
    return formats;
}

const LetterMergeFormatInfo& letter_merge_format_info(LetterMergeFormat format) {
    for (const LetterMergeFormatInfo& info : letter_merge_formats())
        if (info.format == format)
            return info;
    // A format missing from the table falls back to the table's first entry, Word.
    return letter_merge_formats().first();
}

QVector<LetterMergeItem> letter_merge_items(const QVector<LetterContact>& contacts, LetterProfile* counter,
                                            int jalali_year, const QString& fixed_number, QString* error) {
    QVector<LetterMergeItem> items;
    items.reserve(contacts.size());
    for (const LetterContact& contact : contacts) {
        LetterMergeItem item;
        item.contact = contact;
        if (counter) {
            try {
                // Each successful call moves the counter on by one, so contacts get consecutive
                // numbers in list order.
                item.number = consume_letter_number(*counter, jalali_year);
            } catch (const UserError& e) {
                if (error)
                    *error = e.message();
                // Break rather than skip: contacts after the failing one get no item. The returned
                // list is then shorter than `contacts`, while the items already numbered keep
                // their numbers.
                break;
            }
        } else {
            item.number = fixed_number;
        }
        items.append(item);
    }
    return items;
}

QString letter_merge_file_stem(const QString& label, const QString& subject) {
    QString name = label + QStringLiteral(" — ") + subject;
    const QString strip = QStringLiteral(" —");
    // Trims spaces and em dashes one character at a time from each end. For example, label "Ali"
    // with an empty subject gives "Ali — ", which becomes "Ali". With both parts empty nothing is
    // left, and the fallback below applies once sanitizing still yields an empty name.
    while (!name.isEmpty() && strip.contains(name.front()))
        name.remove(0, 1);
    while (!name.isEmpty() && strip.contains(name.back()))
        name.chop(1);
    const QString stem = sanitize_filename(name.trimmed(), QStringLiteral("-")).trimmed();
    return stem.isEmpty() ? QStringLiteral("نامه") : stem;
}

LetterMergeLetter make_merge_letter(const LetterMergeSetup& setup, const LetterMergeItem& item, int index) {
    // A copy per letter, so the contact and number set here never leak into the shared setup or
    // into the next letter.
    LetterRenderOptions options = setup.options;
    options.contact = item.contact;
    options.header.number = item.number;
    // Runs before rendering; its exception reaches merge_letters, which records it against this
    // item.
    check_letter_input_sizes(setup.tpl, setup.values, options);
    LetterMergeLetter letter;
    letter.index = index;
    letter.item = item;
    letter.doc = render_letter(setup.tpl, setup.values, options);
    const LetterMergeFormatInfo& format = letter_merge_format_info(setup.format);
    // The wished-for name only; the file actually written is returned by the writer into
    // letter.path.
    const QString path =
        QDir(setup.folder).filePath(letter_merge_file_stem(item.contact.label, letter.doc.subject)) + format.extension;
    // Every writer takes a free name: a letter never replaces a file already in the folder.
    switch (setup.format) {
    case LetterMergeFormat::Docx:
        letter.path = save_letter_docx(letter.doc, path, setup.font_family, &letter.warnings);
        break;
    case LetterMergeFormat::Pdf:
        letter.path = save_letter_pdf(letter.doc, path, setup.font_family, &letter.warnings);
        break;
    case LetterMergeFormat::Text:
        // For text, the free name is chosen here before writing, while the Word and PDF writers
        // are handed the plain path.
        letter.path = save_letter_text(letter.doc, _letter_unique_output_path(path, format.extension));
        break;
    }
    return letter;
}

LetterMergeResult merge_letters(const LetterMergeSetup& setup, const QVector<LetterMergeItem>& items,
                                const LetterMergeHooks& hooks) {
    LetterMergeResult result;
    for (int i = 0; i < items.size(); ++i) {
        // Checked before each item, so a stop requested after the last item leaves `stopped`
        // false.
        if (hooks.should_stop && hooks.should_stop()) {
            result.stopped = true;
            break;
        }
        const QString& label = items[i].contact.label;
        try {
            // `i` becomes letter.index, so made letters and errors both refer to positions in
            // `items`.
            result.made.append(make_merge_letter(setup, items[i], i));
        } catch (...) {
            // catch (...) takes every exception type, and job_error_message turns whatever was
            // thrown into the text stored with the item's position.
            const QString message = job_error_message(std::current_exception());
            result.errors.append({i, message});
            if (hooks.failed)
                hooks.failed(i, label, message);
        }
        // Reported for failed items too, so `done` counts tried items and reaches items.size()
        // unless stopped.
        if (hooks.progress)
            hooks.progress(i + 1, items.size(), label);
    }
    return result;
}

QVector<LetterHistoryItem> letter_merge_history(const LetterMergeSetup& setup, const QVector<LetterMergeLetter>& made,
                                                const QString& profile_name, double saved_at) {
    QVector<LetterHistoryItem> entries;
    entries.reserve(made.size());
    for (const LetterMergeLetter& letter : made) {
        LetterHistoryItem h;
        h.saved_at = saved_at;
        h.template_key = setup.tpl.key;
        h.title = setup.tpl.title;
        h.subject = letter.doc.subject;
        // The letter's address lines joined into one line; the recipient rows of the values are
        // not copied separately.
        h.recipient = letter.doc.address_lines.join(QStringLiteral(" — "));
        h.number = letter.item.number;
        h.date_text = setup.options.header.date_text;
        h.tone = setup.options.tone_name;
        h.layout = setup.options.header.layout;
        h.length = setup.options.length;
        h.extra_position = setup.options.extra_position;
        h.profile = profile_name;
        h.values = setup.values;
        h.attachment = setup.options.header.attachment;
        h.extra = setup.options.extra_paragraph;
        // The full plain text of the rendered letter, kept with the entry.
        h.text = letter_plain_text(letter.doc);
        entries.append(h);
    }
    return entries;
}

void add_letter_merge_history(LetterBook& book, const LetterMergeSetup& setup, const QVector<LetterMergeLetter>& made,
                              const QString& profile_name, double saved_at) {
    // Entries go in the order letter_merge_history returns them, which is the order of `made`.
    for (const LetterHistoryItem& entry : letter_merge_history(setup, made, profile_name, saved_at))
        book.add_history(entry);
}

} // namespace tavindo

/*
 * Builds the PDF password tool page, which writes a new copy of a PDF with a password added or
 * removed. Combo index 0 means adding and index 1 means removing. The mode decides whether the
 * repeat field, the strength line and the print and copy permission boxes are shown, and what the
 * password placeholder says. The show-password box switches both fields between hidden and plain
 * text. run_pdf_password checks the runner, input, engine, password, repeat and output folder,
 * then starts one SingleJob that calls protect_pdf or unprotect_pdf and reports the written file.
 */
#include "pdf/pages/pdf_password_tool_page.h"

#include "common/unicode.h"
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/files.h"
#include "pdf/pages/pdf_page_kit.h"
#include "pdf/pages/pdf_pages_tool_page.h"
#include "pdf/pdf_ops.h"
#include "security/password_generator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tavindo {

PdfPasswordToolPage::PdfPasswordToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    QVBoxLayout* layout = pdf_page_layout(this);

    auto* card = new Card(QStringLiteral("فایل و رمز"));
    pw_input = pdf_input_row();
    pw_output = app._make_output_row();
    pw_action = new QComboBox;
    pw_action->addItems({QStringLiteral("گذاشتن رمز"), QStringLiteral("برداشتن رمز")});
    pw_password = new QLineEdit;
    pw_password->setEchoMode(QLineEdit::Password);
    pw_password->setPlaceholderText(QStringLiteral("رمز باز کردن فایل"));
    // Hints the input method to hide the text, treat it as sensitive and turn off prediction.
    // Together with the disabled context menu, this applies to both password fields.
    pw_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    pw_password->setContextMenuPolicy(Qt::NoContextMenu);
    // Setting a password asks for it twice, as the vault does: a mistyped password locks the file for good.
    pw_repeat = new QLineEdit;
    pw_repeat->setEchoMode(QLineEdit::Password);
    pw_repeat->setPlaceholderText(QStringLiteral("همان رمز، دوباره"));
    pw_repeat->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    pw_repeat->setContextMenuPolicy(Qt::NoContextMenu);
    pw_strength = make_label(QString(), QStringLiteral("ResultSmall"), Qt::AlignRight | Qt::AlignVCenter, true);
    pw_repeat_row = field_row(QStringLiteral("تکرار رمز:"), {pw_repeat});
    pw_show = new QCheckBox(QStringLiteral("نمایش رمز"));
    pw_allow_print = new QCheckBox(QStringLiteral("اجازه چاپ"));
    // Both permissions start granted, so the protected copy can be printed and copied unless the
    // user unchecks them.
    pw_allow_print->setChecked(true);
    pw_allow_copy = new QCheckBox(QStringLiteral("اجازه کپی متن"));
    pw_allow_copy->setChecked(true);
    pw_permissions_row = row({pw_allow_print, pw_allow_copy, nullptr});
    pw_run_btn = make_button(QStringLiteral("🔐 اجرا"), ButtonKind::Filled);
    std::tie(pw_panel, pw_runner) = app._new_progress();
    card->add({pw_input, pw_output, field_row(QStringLiteral("کار:"), {pw_action, nullptr}),
               field_row(QStringLiteral("رمز:"), {pw_password}), pw_strength, pw_repeat_row, pw_show,
               pw_permissions_row,
               new Banner(QStringLiteral("رمزگذاری با استاندارد AES-256 انجام می\u200cشود. فایل اصلی دست\u200cنخورده "
                                         "می\u200cماند و یک نسخه تازه ساخته می\u200cشود. اگر رمز را فراموش کنید، هیچ "
                                         "راهی برای باز کردن فایل نیست."),
                          Tone::Warn),
               row({pw_run_btn, nullptr}), pw_panel});
    layout->addWidget(card);
    layout->addStretch(1);

    connect(pw_action, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &PdfPasswordToolPage::_on_pdf_password_mode_changed);
    connect(pw_show, &QCheckBox::toggled, this, [this](bool on) {
        pw_password->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
        pw_repeat->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(pw_password, &QLineEdit::textChanged, this, &PdfPasswordToolPage::_update_pdf_password_strength);
    // Sets the strength line once for the empty field. The rows start visible, which matches index
    // 0 (adding) until the mode changes.
    _update_pdf_password_strength();
    connect(pw_run_btn, &QPushButton::clicked, this, &PdfPasswordToolPage::run_pdf_password);
}

void PdfPasswordToolPage::_update_pdf_password_strength() {
    const bool adding = pw_action->currentIndex() == 0;
    // The strength line shows only while adding and only once something is typed.
    pw_strength->setVisible(adding && !pw_password->text().isEmpty());
    // isVisibleTo checks the state just set relative to this page, so the update also works while
    // the page itself is hidden.
    if (!pw_strength->isVisibleTo(this))
        return;
    const PasswordStrength strength = password_strength(pw_password->text());
    QString text = QStringLiteral("قدرت رمز: ") + strength.label;
    // A score below 2 adds a hint asking for a longer password with letters, digits and symbols.
    if (strength.score < 2)
        text += QStringLiteral(" — رمز بلندتری با حرف، عدد و نشانه بهتر است");
    pw_strength->setText(text);
}

void PdfPasswordToolPage::_on_pdf_password_mode_changed() {
    const bool adding = pw_action->currentIndex() == 0;
    // The permissions and the repeat field only mean something when a password is being set, so
    // removing hides them.
    PdfPagesToolPage::_set_layout_visible(pw_permissions_row, adding);
    PdfPagesToolPage::_set_layout_visible(pw_repeat_row, adding);
    _update_pdf_password_strength();
    pw_password->setPlaceholderText(adding ? QStringLiteral("رمز باز کردن فایل") : QStringLiteral("رمز فعلی فایل"));
}

void PdfPasswordToolPage::run_pdf_password() {
    if (runner_busy(app_, pw_runner))
        return;
    const QString path = existing_input(pw_input);
    if (path.isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("ابتدا یک فایل پی\u200cدی\u200cاف انتخاب کنید"),
                            Tone::Warn);
        return;
    }
    if (!require_mupdf(window()))
        return;
    if (pw_password->text().isEmpty()) {
        Toast::show_message(app_.window_widget(), QStringLiteral("رمز را وارد کنید"), Tone::Warn);
        return;
    }
    // The repeat must match only when adding. An empty repeat gets its own message asking the user
    // to type it, and focus moves to that field.
    if (pw_action->currentIndex() == 0 && pw_repeat->text() != pw_password->text()) {
        Toast::show_message(app_.window_widget(),
                            pw_repeat->text().isEmpty() ? QStringLiteral("رمز را یک بار دیگر در «تکرار رمز» بنویسید")
                                                        : QStringLiteral("رمز و تکرار آن یکی نیستند"),
                            Tone::Warn);
        pw_repeat->setFocus();
        return;
    }
    const QString out_dir = prepare_output_folder(app_, pw_output);
    if (out_dir.isEmpty())
        return;
    const bool adding = pw_action->currentIndex() == 0;
    const QString base = QFileInfo(path).completeBaseName();
    const QString out =
        QDir(out_dir).filePath(base + (adding ? QStringLiteral("-رمزدار.pdf") : QStringLiteral("-بدون رمز.pdf")));
    const bool allow_print = pw_allow_print->isChecked(), allow_copy = pw_allow_copy->isChecked();
    // The job holds the only other copy of the password, released with the job.
    auto job = std::make_shared<SingleJob>([=, password = pw_password->text()](SingleJob& j) {
        j.report(0, 1, QStringLiteral("در حال ذخیره..."));
        // The permissions are passed only when adding. Removing needs just the current password.
        const QString written = adding ? protect_pdf(path, out, password, QString(), allow_print, allow_copy)
                                       : unprotect_pdf(path, out, password);
        return QVariant(written);
    });
    pw_runner->start(
        job, 1,
        [this](int, int, const QVariant& result) {
            const QString written = result.toString();
            Toast::show_message(app_.window_widget(), QStringLiteral("ساخته شد: ") + ltr_isolate(written),
                                Tone::Success, 5000);
            app_.set_status(QStringLiteral("ساخته شد: ") + ltr_isolate(written));
            app_._offer_open_folder(QFileInfo(written).absolutePath());
        },
        [this](const QString& message) { show_job_failure(app_, QStringLiteral("انجام نشد:"), message); }, {},
        QStringLiteral("در حال پردازش..."));
}

QWidget* create_pdf_password_tool(AppServices& app) {
    return new PdfPasswordToolPage(app);
}

} // namespace tavindo

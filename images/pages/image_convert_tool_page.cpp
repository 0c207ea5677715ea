/*
 * Converts pictures to JPG at a chosen aspect ratio, by cropping, padding with one colour, or
 * padding with a blurred copy. Pictures come from the file dialog or from drops on ImageListWidget
 * and all go to handle_imported_images, which keeps convertible names and may open one preview
 * dialog per picture to collect per-picture options. _start_image_conversion then runs a BatchJob;
 * each finished picture is added to image_list and converted_paths, which the two delete actions
 * remove from disk. pad_bg_color, _has_selected_images, converted_paths and _conversion_errors are
 * shared between these steps.
 */
#include "images/pages/image_convert_tool_page.h"

#include "common/digits.h"
#include "common/locations.h"
#include "common/output_files.h"
#include "images/image_ops.h"
#include "images/pages/image_dialogs.h"
#include "images/pages/image_page_util.h"
#include "kit/widgets/bidi_text.h"
#include "kit/jobs/jobs.h"
#include "kit/services.h"
#include "kit/widgets/cards.h"
#include "kit/widgets/controls.h"
#include "kit/widgets/dialogs.h"
#include "kit/widgets/digit_spin_box.h"
#include "kit/widgets/feedback.h"
#include "kit/widgets/kit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace tavindo {

namespace {

// Only these endings are accepted; the test is on the lower-cased file name, so "A.JPG" passes and
// the file's content is never checked.
const QStringList CONVERTIBLE_EXTENSIONS = {
    QStringLiteral(".png"), QStringLiteral(".jpg"),  QStringLiteral(".jpeg"), QStringLiteral(".bmp"),
    QStringLiteral(".tif"), QStringLiteral(".tiff"), QStringLiteral(".webp"), QStringLiteral(".gif"),
};

bool is_convertible(const QString& path) {
    const QString name = QFileInfo(path).fileName().toLower();
    for (const QString& ext : CONVERTIBLE_EXTENSIONS)
        if (name.endsWith(ext))
            return true;
    return false;
}

// Same as a plain spin box but with an optional suffix, such as the percent sign on the blur, zoom
// and quality boxes.
QSpinBox* spin(int minimum, int maximum, int value, const QString& suffix = QString()) {
    auto* box = new DigitSpinBox(minimum, maximum, value);
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setSuffix(suffix);
    setup_spinbox(box);
    return box;
}

// Puts a row layout inside a plain widget with no margins, so the whole row can be shown or hidden
// with one setVisible call.
QWidget* wrap(QLayout* layout) {
    auto* widget = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    widget->setLayout(layout);
    return widget;
}

// A slider and a spin box that always show the same value.
void tie(QSlider* slider, QSpinBox* box) {
    // The link goes both ways without looping, because a slider or spin box emits valueChanged
    // only when its value really changes.
    QObject::connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
    QObject::connect(box, qOverload<int>(&QSpinBox::valueChanged), slider, &QSlider::setValue);
}

} // namespace

// ---------------------------------------------------------------- list

ImageListWidget::ImageListWidget(QWidget* parent) : QListWidget(parent) {
    // Drop-only list with multi-selection, so users can drop pictures and select several outputs
    // for deletion.
    setObjectName(QStringLiteral("DropList"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::DropOnly);
    setAcceptDrops(true);
    setIconSize(QSize(THUMBNAIL_SIZE, THUMBNAIL_SIZE));
    setMinimumHeight(180);
}

void ImageListWidget::dragEnterEvent(QDragEnterEvent* event) {
    // Drags carrying URLs are accepted; any other drag gets the list's default handling.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        QListWidget::dragEnterEvent(event);
}

void ImageListWidget::dragMoveEvent(QDragMoveEvent* event) {
    // Moves are accepted as well, so a drop with URLs is allowed anywhere over the list and not
    // just where it entered.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        QListWidget::dragMoveEvent(event);
}

// Only local-file URLs become paths; if none are local, an empty list is still emitted, and
// handle_imported_images then warns that no valid picture was chosen.
void ImageListWidget::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls()) {
        QListWidget::dropEvent(event);
        return;
    }
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    emit filesDropped(paths);
}

// ---------------------------------------------------------------- page

ImageConvertToolPage::ImageConvertToolPage(AppServices& app, QWidget* parent) : QWidget(parent), app_(app) {
    // By default each preview dialog runs modally; a replacement must return a QDialog result
    // code.
    run_dialog = [](QDialog* dialog) { return dialog->exec(); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    // Output folder.
    auto* output_card = new Card(QStringLiteral("پوشه خروجی"));
    output_button = make_button(QStringLiteral("📁 انتخاب پوشه"), ButtonKind::Outlined);
    // The field is read-only and starts at the default output folder; only choose_output_dir
    // changes it.
    output_edit = new QLineEdit(app_._default_output_dir());
    show_as_path(output_edit);
    output_edit->setReadOnly(true);
    output_card->add(row({output_button, output_edit}, 10, 1));
    layout->addWidget(output_card);

    // Ratio and mode.
    auto* ratio_card = new Card(QStringLiteral("نسبت تصویر (Aspect Ratio)"));
    aspect_combo = new QComboBox;
    for (const AspectPreset& preset : ASPECT_RATIO_PRESETS())
        aspect_combo->addItem(preset.label);
    // The custom ratio starts at 3 : 2, each side from 1 to 100; the boxes show only for the last
    // combo entry.
    custom_w_spin = spin(1, 100, 3);
    custom_colon = make_label(QStringLiteral(":"), QString(), Qt::AlignCenter);
    custom_h_spin = spin(1, 100, 2);
    ratio_card->add(
        field_row(QStringLiteral("نسبت:"), {aspect_combo, custom_w_spin, custom_colon, custom_h_spin, nullptr}));

    mode_crop = new QRadioButton(QStringLiteral("کراپ (برش لبه‌های اضافه)"));
    mode_pad = new QRadioButton(QStringLiteral("پس‌زمینهٔ تک‌رنگ (بدون کراپ)"));
    mode_blur = new QRadioButton(QStringLiteral("پس‌زمینهٔ تار از خود عکس (بدون کراپ)"));
    mode_crop->setChecked(true);
    // The button group makes the three modes mutually exclusive, with crop checked first.
    auto* modes = new QButtonGroup(this);
    for (QRadioButton* b : {mode_crop, mode_pad, mode_blur}) {
        modes->addButton(b);
        ratio_card->add(b);
    }

    QLabel* pad_label = make_label(QStringLiteral("رنگ پس‌زمینه:"));
    pad_label->setMinimumWidth(96);
    // The swatch and the colour-code label both come from pad_bg_color; _update_pad_color_swatch
    // keeps them in step.
    pad_swatch = make_color_swatch(pad_bg_color);
    pad_code_label = make_label(color_code(pad_bg_color), QStringLiteral("Muted"));
    pad_row = wrap(row({pad_label, pad_swatch, pad_code_label, nullptr}));
    blur_slider = new QSlider(Qt::Horizontal);
    blur_slider->setRange(0, 100);
    blur_slider->setValue(50);
    blur_spin = spin(0, 100, 50, QStringLiteral("٪"));
    tie(blur_slider, blur_spin);
    blur_row = wrap(row({make_label(QStringLiteral("میزان تاری:")), blur_slider, blur_spin}, 10, 1));
    zoom_slider = new QSlider(Qt::Horizontal);
    zoom_slider->setRange(30, 250);
    zoom_slider->setValue(100);
    zoom_spin = spin(30, 250, 100, QStringLiteral("٪"));
    tie(zoom_slider, zoom_spin);
    zoom_row = wrap(row({make_label(QStringLiteral("زوم عکس:")), zoom_slider, zoom_spin}, 10, 1));
    // JPG quality runs from 40 to 100 and starts at 95.
    quality_spin = spin(40, 100, 95, QStringLiteral("٪"));
    preview_check = new QCheckBox(QStringLiteral(
        "👁️ نمایش پیش‌نمایش زنده قبل از ذخیره هر عکس (کراپ دستی / "
        "تنظیم تاری)"));
    preview_check->setChecked(true);
    ratio_card->add(
        {pad_row, blur_row, zoom_row, field_row(QStringLiteral("کیفیت JPG:"), {quality_spin, nullptr}), preview_check,
         new Banner(
             QStringLiteral("«کراپ» لبه‌های اضافه را برای رسیدن به نسبت انتخابی برش می‌دهد. «پس‌زمینهٔ تک‌رنگ» و "
                            "«پس‌زمینهٔ تار» کل تصویر را بدون برش نگه می‌دارند و حاشیه را با رنگ دلخواه یا با نسخهٔ "
                            "بزرگ‌شده و تار خود عکس پر می‌کنند."),
             Tone::Info)});
    layout->addWidget(ratio_card);

    // Pictures.
    auto* images_card = new Card(QStringLiteral("تصاویر"));
    choose_button = make_button(QStringLiteral("📂 انتخاب تصاویر"), ButtonKind::Filled);
    delete_selected_button =
        make_button(QStringLiteral("حذف انتخاب‌شده‌ها از دیسک"), ButtonKind::Outlined);
    delete_all_button = make_button(QStringLiteral("حذف همه از دیسک"), ButtonKind::Danger);
    image_list = new ImageListWidget;
    std::tie(image_progress, image_runner) = app_._new_progress();
    images_card->add(
        {row({choose_button, delete_selected_button, delete_all_button, nullptr}), image_list, image_progress,
         new Banner(
             QStringLiteral("تصاویر تبدیل‌شده در پوشه انتخابی ذخیره می‌شوند. "
                            "دکمه‌های "
                            "«حذف» "
                            "فایل‌های خروجی را واقعاً از روی دیسک پاک می‌کنند، نه "
                            "فقط "
                            "از "
                            "این "
                            "فهرست."),
             Tone::Warn)});
    layout->addWidget(images_card, 1);

    connect(output_button, &QPushButton::clicked, this, &ImageConvertToolPage::choose_output_dir);
    connect(aspect_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ImageConvertToolPage::on_aspect_preset_changed);
    for (QRadioButton* b : {mode_crop, mode_pad, mode_blur})
        connect(b, &QRadioButton::toggled, this, &ImageConvertToolPage::_update_mode_rows_visibility);
    connect(pad_swatch, &QPushButton::clicked, this, &ImageConvertToolPage::_pick_pad_bg_color);
    connect(choose_button, &QPushButton::clicked, this, &ImageConvertToolPage::open_file_dialog);
    connect(delete_selected_button, &QPushButton::clicked, this, &ImageConvertToolPage::delete_selected_images);
    connect(delete_all_button, &QPushButton::clicked, this, &ImageConvertToolPage::delete_all_images);
    install_empty_hint(image_list, QStringLiteral("عکس‌ها را این‌جا بکشید و رها کنید یا «📂 انتخاب تصاویر» را بزنید؛ "
                                                  "عکس‌های ساخته‌شده این‌جا فهرست می‌شوند."));
    // Nothing to delete: the delete buttons rest.
    connect(image_list, &QListWidget::itemSelectionChanged, this, &ImageConvertToolPage::_sync_delete_buttons);
    // At start the list is empty, so both delete buttons begin disabled.
    _sync_delete_buttons();
    connect(image_list, &ImageListWidget::filesDropped, this, &ImageConvertToolPage::handle_imported_images);

    // No signal fired for the initial combo index and radio state, so the handlers run once by
    // hand to set visibility and availability.
    on_aspect_preset_changed(aspect_combo->currentIndex());
    _update_mode_rows_visibility();
    _update_image_controls_enabled();
}

// A cancelled folder dialog returns an empty string and changes nothing; a chosen folder is also
// stored as the remembered output folder.
void ImageConvertToolPage::choose_output_dir() {
    const QString start = output_edit->text().isEmpty() ? DESKTOP() : output_edit->text();
    const QString chosen = get_existing_directory(this, QStringLiteral("انتخاب پوشه خروجی"), start);
    if (chosen.isEmpty())
        return;
    output_edit->setText(chosen);
    app_._remember_output_dir(output_edit->text());
}

// The dialog opens in the Downloads folder; cancelling gives an empty list and nothing is
// imported.
void ImageConvertToolPage::open_file_dialog() {
    const QStringList paths =
        get_open_file_names(this, QStringLiteral("انتخاب تصاویر"), DOWNLOADS(), IMAGE_FILE_FILTER);
    if (!paths.isEmpty())
        handle_imported_images(paths);
}

void ImageConvertToolPage::on_aspect_preset_changed(int index) {
    // The last combo entry is treated as the custom ratio, which shows the two spin boxes.
    const bool custom = index == aspect_combo->count() - 1;
    custom_w_spin->setVisible(custom);
    custom_colon->setVisible(custom);
    custom_h_spin->setVisible(custom);
    _update_preview_availability();
}

void ImageConvertToolPage::_update_preview_availability() {
    // The preview check is enabled only when a ratio exists; the preset with 0 : 0 has none.
    preview_check->setEnabled(current_aspect_ratio().has_value());
}

void ImageConvertToolPage::_update_mode_rows_visibility() {
    // Crop shows none of the three rows, pad shows colour and zoom, blur shows blur amount and
    // zoom.
    blur_row->setVisible(mode_blur->isChecked());
    zoom_row->setVisible(mode_pad->isChecked() || mode_blur->isChecked());
    pad_row->setVisible(mode_pad->isChecked());
}

void ImageConvertToolPage::_update_image_controls_enabled() {
    // Blur and zoom controls are enabled only after pictures are imported; delete_all_images
    // disables them again.
    for (QWidget* w : {static_cast<QWidget*>(blur_slider), static_cast<QWidget*>(blur_spin),
                       static_cast<QWidget*>(zoom_slider), static_cast<QWidget*>(zoom_spin)})
        w->setEnabled(_has_selected_images);
}

void ImageConvertToolPage::_update_pad_color_swatch() {
    style_color_swatch(pad_swatch, pad_bg_color);
    pad_code_label->setText(color_code(pad_bg_color));
}

// In non-interactive mode no dialog opens; a cancelled dialog gives an invalid colour and the old
// colour stays.
void ImageConvertToolPage::_pick_pad_bg_color() {
    if (dialog_seams::noninteractive())
        return;
    const QColor chosen =
        QColorDialog::getColor(pad_bg_color, this, QStringLiteral("انتخاب رنگ پس‌زمینه"));
    if (!chosen.isValid())
        return;
    pad_bg_color = chosen;
    _update_pad_color_swatch();
}

// Maps the combo row to a ratio: index -1 is clamped to 0, a (0, 0) preset means no ratio, (-1,
// -1) reads the custom spins (e.g. 3 and 2 give (3, 2)), and any other preset gives its own pair.
std::optional<QPair<int, int>> ImageConvertToolPage::current_aspect_ratio() const {
    const int index = std::max(0, aspect_combo->currentIndex());
    const AspectPreset& preset = ASPECT_RATIO_PRESETS().at(index);
    if (preset.w == 0 && preset.h == 0)
        return std::nullopt;
    if (preset.w == -1 && preset.h == -1)
        return QPair<int, int>(custom_w_spin->value(), custom_h_spin->value());
    return QPair<int, int>(preset.w, preset.h);
}

ImageConvertOptions ImageConvertToolPage::current_image_options() const {
    ImageConvertOptions options;
    // Mode follows the checked radio button, with crop used when neither blur nor pad is checked.
    options.aspect_mode = mode_blur->isChecked()  ? QStringLiteral("blur")
                          : mode_pad->isChecked() ? QStringLiteral("pad")
                                                  : QStringLiteral("crop");
    options.aspect_ratio = current_aspect_ratio();
    options.quality = quality_spin->value();
    options.blur_percent = blur_slider->value();
    // Offsets, a manual crop box and avoid_overwrite are not set here and keep the
    // ImageConvertOptions defaults until a preview dialog overrides them.
    options.zoom_percent = zoom_slider->value();
    options.pad_bg_color = to_rgb(pad_bg_color);
    return options;
}

void ImageConvertToolPage::handle_imported_images(const QStringList& paths) {
    QStringList kept;
    for (const QString& path : paths)
        if (is_convertible(path))
            kept << path;
    // The count is taken before any dialog runs: 5 dropped files with one .txt keep 4 and skip 1,
    // and the final message notes that one skipped file.
    const int skipped = paths.size() - kept.size();
    // An import with no convertible names warns even when a conversion is already running.
    if (kept.isEmpty()) {
        Toast::show_message(this, QStringLiteral("فایل تصویری معتبری انتخاب نشد"), Tone::Warn);
        return;
    }
    if (image_runner->busy()) {
        Toast::show_message(this, QStringLiteral("یک تبدیل دیگر در جریان است؛ صبر کنید یا لغوش کنید"), Tone::Warn);
        return;
    }
    // The blur and zoom controls are enabled even if every preview dialog is later cancelled.
    _has_selected_images = true;
    _update_image_controls_enabled();
    const QString output_dir = output_edit->text().isEmpty() ? DESKTOP() : output_edit->text();
    const ImageConvertOptions options = current_image_options();

    QStringList accepted;
    QHash<QString, ImageConvertOptions> per_image;
    // Previews need a ratio as well as the check box, since the box may stay checked while a
    // no-ratio preset is chosen.
    if (options.aspect_ratio && preview_check->isChecked()) {
        const QPair<int, int> ratio = *options.aspect_ratio;
        for (const QString& path : kept) {
            std::unique_ptr<QDialog> dialog;
            try {
                if (options.aspect_mode == QStringLiteral("crop"))
                    dialog = std::make_unique<CropDialog>(path, double(ratio.first) / ratio.second, this);
                else
                    dialog = std::make_unique<SimplePreviewDialog>(
                        path, ratio, options.aspect_mode, options.blur_percent, options.zoom_percent,
                        options.offset_x_frac, options.offset_y_frac, options.pad_bg_color, this);
            } catch (const std::exception&) {
                // A dialog that cannot be built does not drop the picture; it is converted with
                // the page options.
                accepted << path; // converted with the page options, without preview
                continue;
            }
            // Rejecting a preview skips that picture entirely; it is not converted.
            if (run_dialog(dialog.get()) != QDialog::Accepted)
                continue;
            ImageConvertOptions own = options;
            if (auto* crop = qobject_cast<CropDialog*>(dialog.get())) {
                own.manual_crop_box = crop->get_crop_box_original();
            } else if (auto* preview = qobject_cast<SimplePreviewDialog*>(dialog.get())) {
                own.zoom_percent = preview->zoom_percent;
                own.offset_x_frac = preview->offset_x_frac;
                own.offset_y_frac = preview->offset_y_frac;
                // Tuned values are also written back to the page controls, so they become the
                // start of the next import; the remaining pictures of this import still open with
                // the original options.
                zoom_slider->setValue(preview->zoom_percent);
                if (options.aspect_mode == QStringLiteral("blur")) {
                    own.blur_percent = preview->blur_percent;
                    blur_slider->setValue(preview->blur_percent);
                } else {
                    own.pad_bg_color = preview->pad_bg_color;
                    pad_bg_color = to_qcolor(preview->pad_bg_color);
                    _update_pad_color_swatch();
                }
            }
            // Overrides are keyed by path, so the same path listed twice keeps the options from
            // its last dialog.
            per_image.insert(path, own);
            accepted << path;
        }
    } else {
        accepted = kept;
    }
    // If every preview was rejected, nothing starts and no message is shown.
    if (accepted.isEmpty())
        return;
    _start_image_conversion(accepted, output_dir, options, per_image, skipped);
}

void ImageConvertToolPage::_start_image_conversion(const QStringList& paths, const QString& output_dir,
                                                   const ImageConvertOptions& options,
                                                   const QHash<QString, ImageConvertOptions>& per_image, int skipped) {
    // Errors are cleared before each run; the item-error callback adds to them as pictures fail.
    _conversion_errors.clear();
    // A folder that cannot be created stops the run before any job starts, naming the folder by
    // its absolute path.
    if (!make_folder(output_dir)) {
        Toast::show_message(this,
                            QStringLiteral("پوشه خروجی ساخته نشد: %1").arg(QFileInfo(output_dir).absoluteFilePath()),
                            Tone::Warn, 5000);
        return;
    }
    // One picture per core: each conversion is independent and thread-safe.
    auto job = std::make_shared<BatchJob>(
        paths,
        [output_dir, options, per_image](const QString& path) {
            // Pictures without their own preview options use the options shared by the whole
            // import.
            const ImageConvertOptions& o = per_image.value(path, options);
            // Output is always JPG, at the quality of whichever options apply to that picture.
            return write_named_in_list_order(
                encode_image(converted_image(path, o), QStringLiteral("JPG"), o.quality), [&] {
                    // The name is built from the picture's stem in the output folder with
                    // avoid_overwrite passed on, and ensure_not_input checks it against the
                    // picture's own path before it is used.
                    const QString out = output_path_for(output_dir, input_stem(path), QString(), QStringLiteral(".jpg"),
                                                        o.avoid_overwrite);
                    ensure_not_input(out, {path});
                    return out;
                });
        },
        BatchJob::Label{}, worker_count());
    // Each finished picture reaches _on_conversion_finished, so the list fills as the batch runs
    // rather than at its end.
    connect(job->job_signals(), &JobSignals::item_done, this, &ImageConvertToolPage::_on_conversion_finished);
    image_runner->start_job(
        job, paths.size(),
        [this, output_dir, skipped](const JobOutcome& outcome) {
            // The summary names the output folder and adds the number of skipped non-picture files
            // when there were any.
            QString message =
                batch_outcome_text(outcome, QStringLiteral("تصویر پردازش و در %1 ذخیره شد").arg(quoted_path(output_dir)));
            if (skipped > 0)
                message += persianize_digits(QStringLiteral(" — %1 فایل غیرتصویری نادیده گرفته شد").arg(skipped));
            Toast::show_message(this, message, batch_outcome_tone(outcome), 5000);
            app_.set_status(message);
            // At most the first 10 errors are listed in the report.
            if (!_conversion_errors.isEmpty())
                warn(this, QStringLiteral("خطاها:\n") + _conversion_errors.mid(0, 10).join(QLatin1Char('\n')),
                     QStringLiteral("گزارش خطا"));
            // The offer to open the folder appears only when at least one picture succeeded.
            if (outcome.succeeded > 0)
                app_._offer_open_folder(output_dir);
        },
        {},
        [this](const QString& item, const QString& error) {
            // Each error is prefixed with the input's file name so the report shows which picture
            // failed.
            _conversion_errors << QFileInfo(item).fileName() + QStringLiteral(": ") + error;
        },
        QStringLiteral("در حال تبدیل تصاویر..."));
}

void ImageConvertToolPage::_on_conversion_finished(const QString&, const QString& out_path) {
    // An item finished with no output path adds nothing to the list.
    if (out_path.isEmpty())
        return;
    auto* item = new QListWidgetItem(QIcon(out_path), QStringLiteral("✅ ") + QFileInfo(out_path).fileName());
    // The output path is kept in UserRole, which both delete actions read to find the file on
    // disk.
    item->setData(Qt::UserRole, out_path);
    image_list->addItem(item);
    converted_paths << out_path;
    _sync_delete_buttons();
}

void ImageConvertToolPage::delete_selected_images() {
    const QList<QListWidgetItem*> selected = image_list->selectedItems();
    // With nothing selected, deletion stops at a warning.
    if (selected.isEmpty()) {
        Toast::show_message(this, QStringLiteral("ابتدا تصاویر مورد نظر را انتخاب کنید"), Tone::Warn);
        return;
    }
    const QString question =
        selected.size() == 1
            ? QStringLiteral("فایل خروجی %1 برای همیشه از روی دیسک حذف می‌شود و این کار برگشت‌پذیر نیست. حذف شود؟")
                  .arg(quoted_path(QFileInfo(selected.first()->data(Qt::UserRole).toString()).fileName()))
            : QStringLiteral("%1 فایل خروجی انتخاب‌شده برای همیشه از روی دیسک حذف می‌شوند و این کار برگشت‌پذیر "
                             "نیست. حذف شوند؟")
                  .arg(persianize_digits(QString::number(selected.size())));
    // Nothing is deleted unless the user confirms the permanent removal.
    if (!ask(this, question, QStringLiteral("حذف فایل از دیسک")))
        return;
    int removed = 0;
    for (QListWidgetItem* item : selected) {
        const QString path = item->data(Qt::UserRole).toString();
        // Only files that existed and were removed are counted, but every selected row leaves the
        // list and converted_paths whatever happens on disk.
        if (!path.isEmpty() && QFileInfo::exists(path) && QFile::remove(path))
            ++removed;
        converted_paths.removeAll(path);
        // Deleting a list item also takes it out of image_list.
        delete item;
    }
    _sync_delete_buttons();
    Toast::show_message(this, persianize_digits(QStringLiteral("%1 فایل حذف شد").arg(removed)), Tone::Success);
}

void ImageConvertToolPage::_sync_delete_buttons() {
    // Delete-selected follows the current selection; delete-all follows converted_paths, which
    // outlives selection changes.
    delete_selected_button->setEnabled(!image_list->selectedItems().isEmpty());
    delete_all_button->setEnabled(!converted_paths.isEmpty());
}

void ImageConvertToolPage::delete_all_images() {
    if (converted_paths.isEmpty()) {
        Toast::show_message(this, QStringLiteral("هیچ تصویری برای حذف وجود ندارد"), Tone::Info);
        return;
    }
    // The count is taken before clearing and is the number the final message reports.
    const int count = converted_paths.size();
    const QString question =
        count == 1
            ? QStringLiteral("تنها فایل خروجی این فهرست، %1، برای همیشه از روی دیسک حذف می‌شود و این کار "
                             "برگشت‌پذیر نیست. حذف شود؟")
                  .arg(quoted_path(QFileInfo(converted_paths.first()).fileName()))
            : QStringLiteral("هر %1 فایل خروجی این فهرست برای همیشه از روی دیسک حذف می‌شوند و این کار برگشت‌پذیر "
                             "نیست. حذف شوند؟")
                  .arg(persianize_digits(QString::number(count)));
    if (!ask(this, question, count == 1 ? QStringLiteral("حذف فایل از دیسک") : QStringLiteral("حذف همهٔ فایل‌ها از دیسک")))
        return;
    // Only paths that still exist are removed; failures are neither counted nor reported.
    for (const QString& path : converted_paths)
        if (QFileInfo::exists(path))
            QFile::remove(path);
    image_list->clear();
    converted_paths.clear();
    // With the list emptied, the blur and zoom controls are disabled until the next import.
    _has_selected_images = false;
    _update_image_controls_enabled();
    _sync_delete_buttons();
    Toast::show_message(this,
                        count == 1 ? QStringLiteral("فایل خروجی حذف شد")
                                   : QStringLiteral("هر %1 فایل خروجی حذف شدند").arg(persianize_digits(QString::number(count))),
                        Tone::Success);
}

// Factory for the page; the caller takes ownership of the returned widget.
QWidget* create_image_convert_tool(AppServices& app) {
    return new ImageConvertToolPage(app);
}

} // namespace tavindo

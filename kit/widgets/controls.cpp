/*
 * Implements the kit's interactive helpers for a right-to-left interface. Item views can get a
 * path-style delegate and an overlay hint that follows the model's row count. PathRow pairs a
 * read-only line edit with a button that opens the dialog matching its mode string, and it writes
 * the result to both the edit and its public paths list. NavRail keeps its checkable buttons in an
 * exclusive group whose ids follow the order they were added, and it draws each emoji as a
 * fixed-size icon. TextDropEdit accepts a drag only when it carries an existing local file, and it
 * reports that file through a signal instead of inserting it.
 */
#include "kit/widgets/controls.h"
#include <QStyledItemDelegate>
#include <QLabel>
#include <QPointer>
#include <QEvent>
#include <QAbstractItemView>

#include "kit/widgets/dialogs.h"
#include "kit/widgets/files.h"
#include "kit/widgets/kit.h"
#include "common/locations.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace tavindo {

namespace {

// Keeps the hint over the view's viewport and shows it only while the model has no rows.
class EmptyHint : public QObject {
public:
    // The filter is parented to the label, so it is deleted with the label, and view_ and label_
    // are guarded pointers so sync stops once either is gone. Watching the viewport catches
    // resizes of the very area the label covers.
    EmptyHint(QAbstractItemView* view, QLabel* label) : QObject(label), view_(view), label_(label) {
        view->viewport()->installEventFilter(this);
    }
    void sync() {
        if (!view_ || !label_)
            return;
        QAbstractItemModel* model = view_->model();
        // With no model the hint is shown; with a model it is hidden as soon as the root index has
        // one row.
        label_->setVisible(!model || model->rowCount(view_->rootIndex()) == 0);
        // A 400×300 viewport gives a label at (16, 8) sized 368×284.
        label_->setGeometry(view_->viewport()->rect().adjusted(16, 8, -16, -8));
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            sync();
        // Returns the base result, so the viewport still handles the resize or show itself.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QAbstractItemView> view_;
    QPointer<QLabel> label_;
};

} // namespace

namespace {

class PathItemDelegate : public QStyledItemDelegate {
public:
    PathItemDelegate(int column, QObject* parent) : QStyledItemDelegate(parent), column_(column) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // A negative column_ means every column; otherwise the other columns keep the default
        // style.
        if (column_ >= 0 && index.column() != column_)
            return;
        // Left-to-right text with right alignment keeps a path readable while it sits on the
        // reading side of a right-to-left view, and middle elision keeps both the start and the
        // file name visible.
        option->direction = Qt::LeftToRight;
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        option->textElideMode = Qt::ElideMiddle;
    }

private:
    int column_;
};

} // namespace

void show_items_as_paths(QAbstractItemView* view, int column) {
    // The delegate is parented to the view, so it lives exactly as long as the view.
    view->setItemDelegate(new PathItemDelegate(column, view));
}

QLabel* install_empty_hint(QAbstractItemView* view, const QString& text) {
    auto* label = make_label(text, QStringLiteral("Muted"), Qt::AlignCenter, true);
    label->setObjectName(QStringLiteral("EmptyHint"));
    label->setParent(view->viewport());
    // Clicks pass through the overlay to the view beneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* hint = new EmptyHint(view, label);
    auto sync = [hint] { hint->sync(); };
    // Only the model set at install time is watched. The label is the connection context, so the
    // connections end when the label is deleted.
    if (QAbstractItemModel* model = view->model()) {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, label, sync);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, label, sync);
        QObject::connect(model, &QAbstractItemModel::modelReset, label, sync);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, label, sync);
    }
    // The first sync sets visibility and geometry before any model signal or resize has arrived.
    hint->sync();
    return label;
}

void show_as_path(QLineEdit* edit) {
    // A path reads left to right ("/home/…/گزارش.pdf", never "home/…/گزارش.pdf/"); it stays at the reading side
    // of the form.
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

PathRow::PathRow(const QString& label_text, const QString& mode, const QString& file_filter,
                 const QString& default_text, const QString& button_text, const QString& start_dir)
    : mode_(mode), filter_(file_filter) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(10);
    label = make_label(label_text, QStringLiteral("FieldLabel"));
    label->setMinimumWidth(96);
    edit = new QLineEdit(default_text);
    // Read-only: the text changes only through browse, set_value or set_paths.
    edit->setReadOnly(true);
    edit->setPlaceholderText(QStringLiteral("انتخاب نشده"));
    show_as_path(edit);
    QString text = button_text;
    // An empty button_text picks a label by mode, and an unknown mode gets the generic one.
    if (text.isEmpty()) {
        if (mode == QLatin1String("dir"))
            text = QStringLiteral("📁 انتخاب پوشه");
        else if (mode == QLatin1String("file"))
            text = QStringLiteral("📂 انتخاب فایل");
        else if (mode == QLatin1String("files"))
            text = QStringLiteral("📂 انتخاب فایل‌ها");
        else if (mode == QLatin1String("save"))
            text = QStringLiteral("💾 مسیر ذخیره");
        else
            text = QStringLiteral("📂 انتخاب");
    }
    button = make_button(text, ButtonKind::Outlined);
    addWidget(label);
    addWidget(edit, 1);
    addWidget(button);
    // An explicit start_dir wins. Otherwise "dir" mode starts at default_text and every other mode
    // at DOWNLOADS(); for example "file" with no start_dir starts in downloads.
    start_dir_ = !start_dir.isEmpty() ? start_dir : (mode == QLatin1String("dir") ? default_text : DOWNLOADS());
    connect(button, &QPushButton::clicked, this, &PathRow::browse);
}

// Trimmed, so a value made only of whitespace counts as empty in browse.
QString PathRow::value() const { return edit->text().trimmed(); }

void PathRow::set_value(const QString& path) {
    edit->setText(path);
    // Keeps paths in step with the edit: an empty path clears it, any other gives a one-element
    // list. Unlike set_paths, this does not emit changed.
    paths = path.isEmpty() ? QStringList() : QStringList{path};
}

void PathRow::set_paths(const QStringList& new_paths) {
    paths = new_paths;
    // The edit shows a summary of the list while paths keeps every entry.
    edit->setText(_files_summary(new_paths));
    emit changed();
}

void PathRow::browse() {
    QWidget* parent = edit->window();
    const QString current = value().isEmpty() ? start_dir_ : value();
    if (mode_ == QLatin1String("dir")) {
        // Starts at the current value only when it is an existing folder; otherwise at the last
        // input folder, falling back to the desktop.
        const QString start = QFileInfo(current).isDir() ? current : last_input_dir(DESKTOP());
        const QString dir = get_existing_directory(parent, QStringLiteral("انتخاب پوشه"), start);
        if (!dir.isEmpty()) {
            set_value(dir);
            remember_dir(dir);
        }
    } else if (mode_ == QLatin1String("file")) {
        // File mode does not start at the current value; it asks last_input_dir with start_dir_.
        const QString path = get_open_file_name(parent, QStringLiteral("انتخاب فایل"), last_input_dir(start_dir_), filter_);
        if (!path.isEmpty()) {
            set_value(path);
            remember_dir(path);
        }
    } else if (mode_ == QLatin1String("files")) {
        const QStringList chosen =
            get_open_file_names(parent, QStringLiteral("انتخاب فایل‌ها"), last_input_dir(start_dir_), filter_);
        if (!chosen.isEmpty()) {
            paths = chosen;
            edit->setText(_files_summary(chosen));
            // Only the first chosen file's location is passed to remember_dir.
            remember_dir(chosen.first());
        }
    } else if (mode_ == QLatin1String("save")) {
        // Save mode starts at the current value or the desktop, ignores start_dir_, and never
        // calls remember_dir.
        const QString start = value().isEmpty() ? DESKTOP() : value();
        const QString path = get_save_file_name(parent, QStringLiteral("مسیر ذخیره"), start, filter_);
        if (!path.isEmpty())
            set_value(path);
    }
    // Emitted after every browse, including a cancelled dialog or an unknown mode.
    emit changed();
}

namespace {

constexpr int NAV_ICON_SIZE = 20;
constexpr int NAV_ICON_GAP = 6; // between the symbol and the text, on the text's side

// The box of the pixels drawn on a transparent canvas (empty when nothing was drawn).
QRect drawn_box(const QImage& image) {
    // The bounds start past the opposite edges so the first opaque pixel sets all four; right
    // still at -1 means nothing was drawn.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        // Reading each line as QRgb relies on a 32-bit format, which emoji_icon's ARGB32
        // premultiplied canvas provides.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // The two-point QRect is inclusive: a single opaque pixel at (5, 7) gives a 1×1 box there.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// An emoji as a picture `size` pixels high (and twice that for dense screens), in the application font,
// which falls back to the colour emoji font: the symbol's size no longer follows the text's. `gap` free
// pixels follow it on the side the text is on.
QIcon emoji_icon(const QString& emoji, int size, int gap) {
    QIcon icon;
    for (const int scale : {1, 2}) {
        const int side = size * scale;
        // A canvas three sides wide with a font two sides high leaves margin so the glyph is not
        // clipped before cropping. At size 20 and scale 2, side is 40, the canvas is 120×120 and
        // the font 80 px.
        QImage canvas(side * 3, side * 3, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        QFont font = QApplication::font();
        font.setPixelSize(side * 2);
        painter.setFont(font);
        painter.drawText(canvas.rect(), Qt::AlignCenter, emoji);
        painter.end();
        const QRect box = drawn_box(canvas);
        // If nothing was drawn at either scale, the icon is null, and add_item then falls back to
        // text.
        if (box.isEmpty())
            return QIcon();
        const QImage glyph = canvas.copy(box).scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Width includes the gap in device pixels: 26×20 at scale 1 and 52×40 at scale 2 for the
        // nav sizes.
        QImage picture(side + gap * scale, side, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        // In a right-to-left application the text lies left of the icon, so the gap goes first and
        // the glyph is drawn after it.
        const int start = QApplication::layoutDirection() == Qt::RightToLeft ? gap * scale : 0;
        painter.begin(&picture);
        painter.drawImage(start + (side - glyph.width()) / 2, (side - glyph.height()) / 2, glyph);
        painter.end();
        QPixmap pixmap = QPixmap::fromImage(picture);
        // The ratio gives the 2× pixmap the same logical size as the 1× one, so the icon can pick
        // the sharper one on dense screens.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

NavRail::NavRail(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("NavRail"));
    setFixedWidth(216);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(12, 16, 12, 12);
    layout_->setSpacing(6);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    // A click reaches set_current, which emits currentChanged.
    connect(group_, QOverload<int>::of(&QButtonGroup::idClicked), this, &NavRail::set_current);
}

QLabel* NavRail::add_header(const QString& text) {
    QLabel* label = make_label(text, QStringLiteral("NavHeader"));
    layout_->addWidget(label);
    return label;
}

QPushButton* NavRail::add_item(const QString& icon, const QString& text) {
    auto* button = new QPushButton(text);
    const QIcon picture = emoji_icon(icon, NAV_ICON_SIZE, NAV_ICON_GAP);
    if (picture.isNull()) {
        // With no drawable emoji, the symbol is prefixed to the text instead.
        button->setText(icon + QStringLiteral("   ") + text);
    } else {
        button->setIcon(picture);
        // The icon size includes the gap, so the 26-pixel-wide picture is not shrunk to fit 20×20.
        button->setIconSize(QSize(NAV_ICON_SIZE + NAV_ICON_GAP, NAV_ICON_SIZE));
    }
    button->setObjectName(QStringLiteral("NavItem"));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    // The id is the count of buttons already in the group, so items get 0, 1, 2… and headers or
    // extra widgets take no id. item and count depend on this.
    group_->addButton(button, group_->buttons().size());
    layout_->addWidget(button);
    return button;
}

void NavRail::add_stretch() { layout_->addStretch(1); }
void NavRail::add_widget(QWidget* widget) { layout_->addWidget(widget); }
int NavRail::count() const { return group_->buttons().size(); }
// A null result for an unknown index.
QPushButton* NavRail::item(int index) const { return qobject_cast<QPushButton*>(group_->button(index)); }

// Checking a button in code does not emit idClicked, so there is no loop back here. currentChanged
// is emitted even when the index was already current, and an unknown index changes nothing and
// emits nothing.
void NavRail::set_current(int index) {
    QAbstractButton* button = group_->button(index);
    if (!button)
        return;
    button->setChecked(true);
    emit currentChanged(index);
}

int NavRail::current() const {
    const int id = group_->checkedId();
    // With nothing checked yet, the first item counts as current.
    return id < 0 ? 0 : id;
}

TextDropEdit::TextDropEdit(QWidget* parent) : QTextEdit(parent) {
    setAcceptDrops(true);
    // Only plain text can be dropped or pasted as text.
    setAcceptRichText(false);
}

QString TextDropEdit::first_existing_file(const QMimeData* mime) {
    // Only local URLs naming an existing regular file qualify; folders and remote URLs are
    // skipped. The first match wins, returned as an absolute path.
    if (!mime || !mime->hasUrls())
        return QString();
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return QString();
}

void TextDropEdit::dragEnterEvent(QDragEnterEvent* event) {
    // Both enter and move must accept for the drop to be allowed; other drags fall back to the
    // text edit's own handling.
    if (!first_existing_file(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QTextEdit::dragEnterEvent(event);
}

void TextDropEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (!first_existing_file(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QTextEdit::dragMoveEvent(event);
}

void TextDropEdit::dropEvent(QDropEvent* event) {
    const QString path = first_existing_file(event->mimeData());
    if (!path.isEmpty()) {
        event->acceptProposedAction();
        // A file drop inserts nothing into the text; listeners receive the path instead.
        emit fileDropped(path);
        return;
    }
    QTextEdit::dropEvent(event);
}

} // namespace tavindo

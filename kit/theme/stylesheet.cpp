/*
 * Builds the application's whole Qt style sheet from a palette and a font family, and rescales its
 * pixel font sizes for the font-size setting. The sheet text sits in five raw-string blocks. The
 * Rules object fills their {name} placeholders with palette colours, radii and the family. The
 * button and input blocks then replace their own @name tokens with colours blended by mix and
 * with_alpha, or with glyph file paths. build_stylesheet joins the blocks in a fixed order, and
 * scale_stylesheet_fonts works on that finished text.
 */
#include "kit/theme/stylesheet.h"

#include "kit/theme/glyphs.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tavindo {

namespace {

// Buttons and search fields: at most half the lowest height they reach (Qt draws no rounding at all above it).
constexpr int R_PILL = 18;

// Replaces {name} placeholders with palette colours and a few constants.
class Rules {
public:
    // Keeps only a reference to the palette, so a Rules object must not outlive it;
    // build_stylesheet creates it and drops it within one call. The family name is copied.
    explicit Rules(const Palette& p, const QString& family) : p_(p), family_(family) {}

    // Takes the text by value and returns the filled copy. A placeholder with no entry in the
    // table below stays in the text as written.
    QString fill(QString text) const {
        // Rebuilt on each call from the current palette. Every key carries both braces, so no key
        // occurs inside another ({primary} is not found in {on_primary}), and the order of entries
        // does not matter. Only the palette fields listed here can be used as placeholders;
        // {secondary} or {tertiary}, for example, are not replaced. Radii become bare numbers, so
        // the block text writes the unit: "{R_MD}px" gives "16px".
        const std::pair<const char*, QString> values[] = {
            {"{primary}", p_.primary},
            {"{on_primary}", p_.on_primary},
            {"{primary_container}", p_.primary_container},
            {"{on_primary_container}", p_.on_primary_container},
            {"{secondary_container}", p_.secondary_container},
            {"{on_secondary_container}", p_.on_secondary_container},
            {"{tertiary_container}", p_.tertiary_container},
            {"{on_tertiary_container}", p_.on_tertiary_container},
            {"{error}", p_.error},
            {"{success}", p_.success},
            {"{success_container}", p_.success_container},
            {"{on_success_container}", p_.on_success_container},
            {"{warning_container}", p_.warning_container},
            {"{on_warning_container}", p_.on_warning_container},
            {"{info_container}", p_.info_container},
            {"{on_info_container}", p_.on_info_container},
            {"{error_container}", p_.error_container},
            {"{on_error_container}", p_.on_error_container},
            {"{surface}", p_.surface},
            {"{on_surface}", p_.on_surface},
            {"{on_surface_variant}", p_.on_surface_variant},
            {"{surface_lowest}", p_.surface_lowest},
            {"{surface_low}", p_.surface_low},
            {"{surface_container}", p_.surface_container},
            {"{surface_high}", p_.surface_high},
            {"{surface_highest}", p_.surface_highest},
            {"{inverse_surface}", p_.inverse_surface},
            {"{inverse_on_surface}", p_.inverse_on_surface},
            {"{outline}", p_.outline},
            {"{outline_variant}", p_.outline_variant},
            {"{family}", family_},
            {"{R_XS}", QString::number(R_XS)},
            {"{R_SM}", QString::number(R_SM)},
            {"{R_MD}", QString::number(R_MD)},
            {"{R_LG}", QString::number(R_LG)},
            {"{R_XL}", QString::number(R_XL)},
            {"{R_FULL}", QString::number(R_FULL)},
            {"{R_PILL}", QString::number(R_PILL)},
            {"{paper_bg}", LETTER_PAPER_BG},
            {"{paper_fg}", LETTER_PAPER_FG},
            // Button text alignment is mirrored by Qt in right-to-left widgets: "left" puts the text at the
            // start of the line, which is the right edge on screen.
            {"{start}", QStringLiteral("left")},
        };
        // Makes one full pass over the text for each entry. Values go in as they are, so the
        // family name lands between the quotes written around {family}.
        for (const auto& [key, value] : values)
            text.replace(QLatin1String(key), value);
        return text;
    }

private:
    // A reference, not a copy: the colours are read when fill runs.
    const Palette& p_;
    QString family_;
};

// General rules: the default text colour, family and 14px size for every widget, label variants
// chosen by object name, and scroll bars, menus, tooltips and dialogs. This is the first block, so
// any later rule of equal specificity for the same widget overrides it.
QString base_block(const Rules& r) {
    return r.fill(QStringLiteral(R"(
* { outline: none; }
QWidget { color: {on_surface}; font-family: "{family}"; font-size: 14px; }
QMainWindow, QDialog { background: {surface}; }
QLabel { background: transparent; color: {on_surface}; }
QLabel#PageTitle { font-size: 25px; font-weight: 700; color: {on_surface}; }
QLabel#PageSubtitle { font-size: 13px; color: {on_surface_variant}; }
QLabel#SectionTitle { font-size: 15px; font-weight: 700; color: {on_surface}; }
QLabel#FieldLabel { font-size: 13px; font-weight: 600; color: {on_surface_variant}; }
QLabel#Muted { font-size: 12px; color: {on_surface_variant}; }
QLabel#Footer { font-size: 11px; color: {on_surface_variant}; }
QLabel#Brand { font-size: 17px; font-weight: 700; color: {primary}; }
QLabel#Hero { font-size: 44px; font-weight: 700; color: {on_surface}; }
QToolTip { background: {inverse_surface}; color: {inverse_on_surface}; border: none; border-radius: 8px; padding: 6px 10px; font-size: 12px; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QSplitter::handle { background: transparent; height: 8px; }
QScrollBar:vertical { background: transparent; width: 12px; margin: 2px 0; }
QScrollBar:horizontal { background: transparent; height: 12px; margin: 0 2px; }
QScrollBar::handle { background: {outline_variant}; border-radius: 5px; }
QScrollBar::handle:hover { background: {outline}; }
QScrollBar::handle:vertical { min-height: 36px; }
QScrollBar::handle:horizontal { min-width: 36px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QMenu { background: {surface_container}; color: {on_surface}; border: 1px solid {outline_variant}; border-radius: {R_MD}px; padding: 6px; }
QMenu::item { padding: 8px 18px; border-radius: {R_SM}px; }
QMenu::item:selected { background: {primary_container}; color: {on_primary_container}; }
QMessageBox { background: {surface_container}; }
QMessageBox QLabel { font-size: 14px; }
QDialog#KitDialog { background: {surface_container}; }
QLabel#DialogGlyph { font-size: 30px; min-width: 40px; }
)"));
}

// Builds the button rules in two stages. fill resolves the {name} placeholders first. The derived
// hover and pressed colours then replace the @name tokens, which fill leaves alone because they
// have no braces.
QString buttons_block(const Rules& r, const Palette& p) {
    // The Outlined button gives up 1px of padding for its 1px border. Its 10px 21px plus the
    // border gives the same outer size as the plain button's 11px 22px with no border.
    QString s = r.fill(QStringLiteral(R"(
QPushButton { background: {secondary_container}; color: {on_secondary_container}; border: none; border-radius: {R_PILL}px; padding: 11px 22px; font-size: 14px; font-weight: 600; min-height: 20px; }
QPushButton:hover { background: @tonal_hover; }
QPushButton:pressed { background: @tonal_pressed; }
QPushButton:disabled { background: {surface_high}; color: {outline}; }
QPushButton#Filled { background: {primary}; color: {on_primary}; }
QPushButton#Filled:hover { background: @filled_hover; }
QPushButton#Filled:pressed { background: @filled_pressed; }
QPushButton#Filled:disabled, QPushButton#Success:disabled, QPushButton#Danger:disabled, QPushButton#Fab:disabled { background: {surface_high}; color: {outline}; }
QPushButton#Success { background: {success}; color: #FFFFFF; }
QPushButton#Success:hover { background: @success_hover; }
QPushButton#Success:pressed { background: @success_pressed; }
QPushButton#Danger { background: {error}; color: #FFFFFF; }
QPushButton#Danger:hover { background: @danger_hover; }
QPushButton#Danger:pressed { background: @danger_pressed; }
QPushButton#Outlined { background: transparent; color: {primary}; border: 1px solid {outline}; padding: 10px 21px; }
QPushButton#Outlined:hover { background: @primary_a10; }
QPushButton#Outlined:pressed { background: @primary_a18; }
QPushButton#Outlined:disabled { background: transparent; border: 1px solid {outline_variant}; color: {outline}; }
QPushButton#Text { background: transparent; color: {primary}; padding: 9px 14px; font-weight: 600; }
QPushButton#Text:hover { background: @primary_a10; }
QPushButton#Text:pressed { background: @primary_a18; }
QPushButton#Text:disabled { background: transparent; color: {outline}; }
QPushButton#Ghost { background: transparent; color: {on_surface_variant}; padding: 6px 10px; font-size: 12px; font-weight: 600; border-radius: {R_SM}px; }
QPushButton#Ghost:hover { background: {surface_high}; color: {on_surface}; }
QPushButton#IconBtn { background: transparent; color: {on_surface_variant}; border-radius: 20px; padding: 0; min-width: 40px; min-height: 40px; font-size: 17px; }
QPushButton#IconBtn:hover { background: {surface_high}; color: {on_surface}; }
QPushButton#IconBtn:checked { background: {primary_container}; color: {on_primary_container}; }
QPushButton#Fab { background: {tertiary_container}; color: {on_tertiary_container}; border-radius: 26px; padding: 16px 26px; font-size: 15px; font-weight: 700; }
QPushButton#Fab:hover { background: @fab_hover; }
QPushButton#ToolCard { background: {surface_low}; color: {on_surface}; border: 1px solid {outline_variant}; border-radius: {R_LG}px; padding: 0; min-height: 104px; font-size: 13px; font-weight: 600; text-align: center; }
QPushButton#ToolCard[coming="true"] { background: {surface_container}; border: 1px dashed {outline_variant}; }
QPushButton#ToolCard[coming="true"] QLabel { color: {outline}; }
QLabel#ToolCardTitle { font-size: 13px; font-weight: 600; }
QLabel#ComingBadge { background: {surface_high}; color: {on_surface_variant}; border-radius: 9px; padding: 1px 10px; font-size: 11px; font-weight: 700; }
QPushButton#ToolCard:hover { background: {primary_container}; color: {on_primary_container}; border: 1px solid {primary}; }
QPushButton#ToolCard:pressed { background: @toolcard_pressed; }
QPushButton#ToolCard:focus { border: 2px solid {primary}; }
)"));
    // Pure white and black, so the success and danger buttons lighten on hover and darken when
    // pressed.
    const QString white = QStringLiteral("#FFFFFF"), black = QStringLiteral("#000000");
    // Each derived colour moves a fill a small step towards its own text colour, white or black,
    // computed per channel by mix. For one channel going from 0 towards 255 at ratio 0.09, 0 + 255
    // × 0.09 = 22.95, which rounds to 23. The two @primary_a tokens are translucent primary from
    // with_alpha, not mixes.
    const std::pair<const char*, QString> computed[] = {
        {"@tonal_hover", mix(p.secondary_container, p.on_secondary_container, 0.09)},
        {"@tonal_pressed", mix(p.secondary_container, p.on_secondary_container, 0.16)},
        {"@filled_hover", mix(p.primary, p.on_primary, 0.12)},
        {"@filled_pressed", mix(p.primary, p.on_primary, 0.2)},
        {"@success_hover", mix(p.success, white, 0.14)},
        {"@success_pressed", mix(p.success, black, 0.12)},
        {"@danger_hover", mix(p.error, white, 0.14)},
        {"@danger_pressed", mix(p.error, black, 0.12)},
        {"@primary_a10", with_alpha(p.primary, 0.1)},
        {"@primary_a18", with_alpha(p.primary, 0.18)},
        {"@fab_hover", mix(p.tertiary_container, p.on_tertiary_container, 0.1)},
        {"@toolcard_pressed", mix(p.primary_container, p.on_primary_container, 0.12)},
    };
    // This is plain substring replacement with no closing mark. A new token that is a prefix of
    // another, such as an @primary_a1 beside @primary_a10, would also change the longer token's
    // text. No two tokens present now are prefixes of each other.
    for (const auto& [key, value] : computed)
        s.replace(QLatin1String(key), value);
    return s;
}

// Rules for text fields, spin boxes, combo boxes, check and radio indicators, sliders, progress
// bars and group boxes. Its arrows, ticks and dot are images, so building this block calls
// glyph_path, which writes the PNG files under the data folder the first time each glyph is asked
// for in a run.
QString inputs_block(const Rules& r, const Palette& p) {
    // The focus rules keep the text still while the border grows. A field has 9px 12px padding and
    // a 1px border, 10px and 13px in all. On focus, 8px 11px with a 2px border gives the same 10px
    // and 13px. Text boxes do the same with 12px, then 11px. The slider handle is 16px wide with a
    // 3px border on each side, 22px across, and its radius of 11 is half of that, which makes it a
    // circle.
    QString s = r.fill(QStringLiteral(R"(
QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QComboBox, QDateEdit { background: {surface_lowest}; color: {on_surface}; border: 1px solid {outline_variant}; border-radius: {R_SM}px; padding: 9px 12px; font-size: 14px; selection-background-color: {primary_container}; selection-color: {on_primary_container}; }
QLineEdit:hover, QTextEdit:hover, QPlainTextEdit:hover, QSpinBox:hover, QDoubleSpinBox:hover, QComboBox:hover, QDateEdit:hover { border: 1px solid {outline}; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus, QDateEdit:focus { border: 2px solid {primary}; padding: 8px 11px; }
QLineEdit:read-only { background: {surface_high}; color: {on_surface_variant}; }
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QSpinBox:disabled, QDoubleSpinBox:disabled, QComboBox:disabled, QDateEdit:disabled { background: {surface_high}; color: {outline}; border: 1px solid {outline_variant}; }
QTextEdit, QPlainTextEdit, QTextBrowser { border-radius: {R_MD}px; padding: 12px; }
QTextEdit:focus, QPlainTextEdit:focus { padding: 11px; }
QTextBrowser { background: {surface_low}; color: {on_surface}; border: 1px solid {outline_variant}; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 26px; border: none; background: transparent; }
QComboBox::down-arrow { image: url(@down16); width: 16px; height: 16px; }
QComboBox QAbstractItemView { background: {surface_container}; color: {on_surface}; border: 1px solid {outline_variant}; border-radius: {R_SM}px; padding: 4px; selection-background-color: {primary_container}; selection-color: {on_primary_container}; }
QSpinBox::up-button, QDoubleSpinBox::up-button, QDateEdit::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 22px; border: none; background: transparent; }
QSpinBox::down-button, QDoubleSpinBox::down-button, QDateEdit::down-button { subcontrol-origin: border; subcontrol-position: bottom right; width: 22px; border: none; background: transparent; }
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow, QDateEdit::up-arrow { image: url(@up16); width: 13px; height: 13px; }
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow, QDateEdit::down-arrow { image: url(@down16); width: 13px; height: 13px; }
QCheckBox, QRadioButton { spacing: 9px; font-size: 13px; color: {on_surface}; padding: 3px 0; background: transparent; }
QCheckBox::indicator, QRadioButton::indicator { width: 19px; height: 19px; }
QCheckBox::indicator { border: 2px solid {outline}; border-radius: 6px; background: transparent; }
QCheckBox::indicator:hover { border: 2px solid {primary}; }
QCheckBox::indicator:checked { background: {primary}; border: 2px solid {primary}; image: url(@check16); }
QCheckBox::indicator:disabled { border: 2px solid {outline_variant}; }
QCheckBox::indicator:checked:disabled { background: {outline_variant}; border: 2px solid {outline_variant}; }
QAbstractItemView::indicator { width: 19px; height: 19px; border: 2px solid {outline}; border-radius: 6px; background: {surface_lowest}; }
QAbstractItemView::indicator:hover { border: 2px solid {primary}; }
QAbstractItemView::indicator:checked { background: {primary}; border: 2px solid {primary}; image: url(@check16); }
QAbstractItemView::indicator:indeterminate { background: {primary_container}; border: 2px solid {primary}; }
QAbstractItemView::indicator:disabled { border: 2px solid {outline_variant}; }
QAbstractItemView::indicator:checked:disabled { background: {outline_variant}; border: 2px solid {outline_variant}; }
QRadioButton::indicator { border: 2px solid {outline}; border-radius: 10px; }
QRadioButton::indicator:hover { border: 2px solid {primary}; }
QRadioButton::indicator:checked { background: {primary}; border: 2px solid {primary}; image: url(@dot12); }
QSlider::groove:horizontal { height: 6px; border-radius: 3px; background: {surface_highest}; }
QSlider::add-page:horizontal { background: {primary}; border-radius: 3px; }
QSlider::handle:horizontal { background: {primary}; border: 3px solid {surface}; width: 16px; height: 16px; margin: -7px 0; border-radius: 11px; }
QSlider::handle:horizontal:hover { background: @slider_hover; }
QSlider::handle:horizontal:disabled, QSlider::add-page:horizontal:disabled { background: {outline_variant}; }
QProgressBar { border: none; border-radius: 6px; background: {surface_highest}; min-height: 12px; max-height: 12px; text-align: center; color: {on_surface}; font-size: 11px; font-weight: 600; }
QProgressBar::chunk { border-radius: 6px; background: {primary}; }
QGroupBox { background: {surface_low}; border: 1px solid {outline_variant}; border-radius: {R_LG}px; margin-top: 14px; padding: 18px 16px 14px 16px; font-size: 14px; font-weight: 700; }
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top right; right: 18px; padding: 2px 10px; color: {on_surface}; background: {surface_low}; border-radius: 6px; }
)"));
    // The arrows use on_surface_variant to match the field text. The tick and the dot use
    // on_primary because they are drawn on the primary-coloured checked indicator. The arrow files
    // are 16px even where the rules show them at 13px.
    const std::pair<const char*, QString> computed[] = {
        {"@down16", glyph_path(QStringLiteral("down"), p.on_surface_variant, 16)},
        {"@up16", glyph_path(QStringLiteral("up"), p.on_surface_variant, 16)},
        {"@check16", glyph_path(QStringLiteral("check"), p.on_primary, 16)},
        {"@dot12", glyph_path(QStringLiteral("dot"), p.on_primary, 12)},
        {"@slider_hover", mix(p.primary, p.on_surface, 0.18)},
    };
    // The same rule as in the button block applies: token names must not be prefixes of one
    // another.
    for (const auto& [key, value] : computed)
        s.replace(QLatin1String(key), value);
    return s;
}

// Rules for cards, the app bar and navigation rail, navigation items, chips, banners, tiles,
// toasts, drop zones, item views, tables and tabs.
QString containers_block(const Rules& r) {
    // Only {name} placeholders are filled here. There is no second pass, so an @name token written
    // in this block would stay in the sheet unreplaced.
    return r.fill(QStringLiteral(R"(
QFrame#Card { background: {surface_low}; border: 1px solid {outline_variant}; border-radius: {R_LG}px; }
QFrame#CardFlat { background: {surface_container}; border: none; border-radius: {R_LG}px; }
QFrame#Hairline { background: {outline_variant}; border: none; max-height: 1px; }
QFrame#VHairline { background: {outline_variant}; border: none; max-width: 1px; }
QFrame#AppBar { background: {surface_container}; border: none; border-bottom: 1px solid {outline_variant}; }
QFrame#NavRail { background: {surface_container}; border: none; border-left: 1px solid {outline_variant}; }
QPushButton#NavItem { background: transparent; color: {on_surface_variant}; border: none; border-radius: {R_LG}px; padding: 12px 14px; font-size: 13px; font-weight: 600; text-align: {start}; min-height: 26px; }
QPushButton#NavItem:hover { background: {surface_high}; color: {on_surface}; }
QPushButton#NavItem:checked { background: {primary_container}; color: {on_primary_container}; font-weight: 700; }
QPushButton#Chip { background: transparent; color: {on_surface_variant}; border: 1px solid {outline}; border-radius: {R_SM}px; padding: 7px 15px; font-size: 12px; font-weight: 600; min-height: 0; }
QPushButton#Chip:hover { background: {surface_high}; }
QPushButton#Chip:checked { background: {secondary_container}; border: 1px solid {secondary_container}; color: {on_secondary_container}; }
QFrame#BannerInfo { background: {info_container}; border: none; border-radius: {R_MD}px; }
QFrame#BannerWarn { background: {warning_container}; border: none; border-radius: {R_MD}px; }
QFrame#BannerSuccess { background: {success_container}; border: none; border-radius: {R_MD}px; }
QFrame#BannerError { background: {error_container}; border: none; border-radius: {R_MD}px; }
QFrame#BannerInfo QLabel { color: {on_info_container}; font-size: 12px; }
QFrame#BannerWarn QLabel { color: {on_warning_container}; font-size: 12px; }
QFrame#BannerSuccess QLabel { color: {on_success_container}; font-size: 12px; }
QFrame#BannerError QLabel { color: {on_error_container}; font-size: 12px; }
QFrame#Tile { background: {primary_container}; border: none; border-radius: {R_MD}px; }
QLabel#TileValue { color: {on_primary_container}; font-size: 22px; font-weight: 700; }
QLabel#TileCaption { color: {on_primary_container}; font-size: 11px; }
QFrame#Toast { background: {inverse_surface}; border: none; border-radius: {R_MD}px; }
QFrame#Toast QLabel { color: {inverse_on_surface}; font-size: 13px; font-weight: 600; }
QFrame#DropZone { background: {surface_low}; border: 2px dashed {outline}; border-radius: {R_LG}px; }
QListWidget, QTreeWidget, QTableWidget, QListView, QTreeView, QTableView { background: {surface_lowest}; color: {on_surface}; border: 1px solid {outline_variant}; border-radius: {R_MD}px; padding: 6px; font-size: 13px; }
QListWidget::item, QTreeWidget::item, QListView::item, QTreeView::item { border-radius: {R_SM}px; padding: 8px 10px; margin: 2px; }
QListWidget::item:hover, QTreeWidget::item:hover, QListView::item:hover, QTreeView::item:hover { background: {surface_high}; }
QListWidget::item:selected, QTreeWidget::item:selected, QListView::item:selected, QTreeView::item:selected { background: {primary_container}; color: {on_primary_container}; }
QListWidget#DropList { border: 2px dashed {outline}; background: {surface_low}; }
QHeaderView::section { background: {surface_high}; color: {on_surface_variant}; border: none; padding: 8px 10px; font-size: 12px; font-weight: 700; }
QTableWidget, QTableView { gridline-color: {outline_variant}; }
QTableWidget::item, QTableView::item { padding: 6px 8px; }
QTableWidget::item:selected, QTableView::item:selected { background: {primary_container}; color: {on_primary_container}; }
QTabWidget::pane { border: 1px solid {outline_variant}; border-radius: {R_MD}px; background: {surface_low}; }
QTabBar::tab { background: transparent; color: {on_surface_variant}; padding: 10px 20px; margin: 0 2px; font-size: 13px; font-weight: 600; border-top-left-radius: {R_SM}px; border-top-right-radius: {R_SM}px; }
QTabBar::tab:selected { background: {surface_low}; color: {primary}; border-bottom: 3px solid {primary}; }
QTabBar::tab:!selected:hover { background: {surface_high}; }
)"));
}

// Rules for card headers, badges, previews, code and result labels, the search field and the
// letter paper view. This block is appended last.
QString extra_block(const Rules& r) {
    // The search field uses the same focus trick: 10px 16px padding and a 1px transparent border
    // give 11px and 17px, and so do 9px 15px with the 2px focus border. The letter paper view
    // takes its colours from the letter paper constants, not from the palette.
    return r.fill(QStringLiteral(R"(
QPushButton#CardHeader { background: transparent; color: {on_surface}; border: none; border-radius: {R_MD}px; padding: 10px 12px; text-align: {start}; font-size: 15px; font-weight: 700; }
QPushButton#CardHeader:hover { background: {surface_high}; }
QPushButton#CardHeader::menu-indicator { image: none; width: 0; }
QLabel#Badge { background: {primary}; color: {on_primary}; border-radius: 9px; padding: 1px 8px; font-size: 11px; font-weight: 700; }
QLabel#PreviewBox { background: {surface_high}; border: 1px solid {outline_variant}; border-radius: {R_MD}px; color: {on_surface_variant}; }
QLabel#Code, QLineEdit#Code { background: {surface_high}; border: 1px solid {outline_variant}; border-radius: {R_SM}px; padding: 10px 14px; font-size: 15px; font-weight: 700; color: {on_surface}; }
QLabel#Result { background: {primary_container}; color: {on_primary_container}; border-radius: {R_MD}px; padding: 16px; font-size: 18px; font-weight: 700; }
QLabel#ResultSmall { background: {secondary_container}; color: {on_secondary_container}; border-radius: {R_MD}px; padding: 12px; font-size: 14px; font-weight: 600; }
QLabel#ToolIcon { font-size: 26px; }
QLabel#NavHeader { color: {on_surface_variant}; font-size: 11px; font-weight: 700; padding: 6px 12px 2px 12px; }
QCheckBox#SwitchLike::indicator { width: 19px; height: 19px; }
QComboBox#Flat { background: transparent; border: none; padding: 6px 8px; }
QLineEdit#Search { border-radius: {R_PILL}px; padding: 10px 16px; background: {surface_high}; border: 1px solid transparent; }
QLineEdit#Search:focus { border: 2px solid {primary}; background: {surface_low}; padding: 9px 15px; }
QTextBrowser#LetterPaper { background: {paper_bg}; color: {paper_fg}; border: 1px solid {outline_variant}; border-radius: {R_MD}px; padding: 20px; }
)"));
}

} // namespace

// The output depends only on the palette, the family and the glyph paths. Apart from the glyph
// files written on first use, nothing outside is changed.
QString build_stylesheet(const Palette& p, const QString& font_family) {
    const Rules r(p, font_family);
    // Block order is the cascade order. For rules of equal specificity Qt, like CSS, applies the
    // later one, so a rule moved into an earlier block can lose to a general rule in a later
    // block.
    return base_block(r) + buttons_block(r, p) + inputs_block(r, p) + containers_block(r) + extra_block(r);
}

// Rewrites every "font-size: Npx" in the sheet with N scaled by the percent, and copies everything
// else unchanged.
QString scale_stylesheet_fonts(const QString& stylesheet, int percent) {
    // 100 returns the input untouched. Any other value, even one out of range, goes through the
    // rewrite.
    if (percent == 100)
        return stylesheet;
    // The percent is clamped to 70..170 before dividing: 50 acts as 70 (factor 0.7), and 200 acts
    // as 170 (factor 1.7).
    const double factor = std::clamp(percent, 70, 170) / 100.0;
    // Compiled once and shared by all calls. Only whole-number pixel sizes match; a size in pt or
    // a fractional px value is left as it is.
    static const QRegularExpression size_re(QStringLiteral("font-size:\\s*(\\d+)px"));
    QString out;
    out.reserve(stylesheet.size());
    // last marks where the copied text ends. Each match copies the gap before it, then the
    // rewritten size.
    int last = 0;
    auto it = size_re.globalMatch(stylesheet);
    while (it.hasNext()) {
        const auto m = it.next();
        out += stylesheet.midRef(last, m.capturedStart() - last);
        const int n = m.captured(1).toInt();
        // Rounds to the nearest pixel, with a floor of 8. 14px at 120% gives 16.8, written as
        // 17px; 44px at 170% gives 74.8, written as 75px; at 70%, 11px gives 7.7, which rounds to
        // 8.
        const int scaled = std::max(8, int(std::nearbyint(n * factor)));
        // The rewritten text always has one space after the colon, whatever spacing the match had.
        out += QStringLiteral("font-size: %1px").arg(scaled);
        last = m.capturedEnd();
    }
    // Appends the text after the last match, or the whole sheet when nothing matched.
    out += stylesheet.midRef(last);
    return out;
}

} // namespace tavindo

#pragma once
// The tool page "تولید کد کیوآر": a text or link as a QR code picture with a chosen module size, quiet zone,
// error-correction level and colours; previewed sharp, saved as PNG or JPG and copied as a picture.

#include <QColor>
#include <QImage>
#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace tavindo {

class AppServices;

class QrGeneratorToolPage : public QWidget {
    Q_OBJECT
public:
    explicit QrGeneratorToolPage(AppServices& app, QWidget* parent = nullptr);

public slots:
    void run_generate_qr();
    void save_qr_code();
    void copy_qr_image();

public:
    QPlainTextEdit* qr_text = nullptr;
    QSpinBox* qr_size_spin = nullptr;
    QSpinBox* qr_border_spin = nullptr;
    QComboBox* qr_level_combo = nullptr;
    QPushButton* qr_fg_button = nullptr;
    QPushButton* qr_bg_button = nullptr;
    QPushButton* qr_generate_btn = nullptr;
    QLabel* qr_preview = nullptr;
    QLabel* qr_info = nullptr;
    QPushButton* qr_save_btn = nullptr;
    QPushButton* qr_copy_btn = nullptr;

    QColor qr_fg{0, 0, 0};
    QColor qr_bg{255, 255, 255};
    QImage qr_image;

private:
    void pick_color(bool foreground);
    AppServices& app_;
};

QWidget* create_qr_generator_tool(AppServices& app);

} // namespace tavindo

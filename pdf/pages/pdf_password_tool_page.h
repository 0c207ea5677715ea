#pragma once
// The tool page "رمز پی‌دی‌اف": a copy of a PDF with an AES-256 password added, or with its password
// removed. The password lives only in its edit and is handed to the operation; it is never stored, logged or shown.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavindo {

class AppServices;
class JobRunner;
class PathRow;
class ProgressPanel;

class PdfPasswordToolPage : public QWidget {
    Q_OBJECT
public:
    explicit PdfPasswordToolPage(AppServices& app, QWidget* parent = nullptr);

public slots:
    void run_pdf_password();
    void _on_pdf_password_mode_changed();
    void _update_pdf_password_strength();

public:
    PathRow* pw_input = nullptr;
    PathRow* pw_output = nullptr;
    QComboBox* pw_action = nullptr;
    QLineEdit* pw_password = nullptr;
    QLineEdit* pw_repeat = nullptr;
    QHBoxLayout* pw_repeat_row = nullptr;
    QLabel* pw_strength = nullptr;
    QCheckBox* pw_show = nullptr;
    QCheckBox* pw_allow_print = nullptr;
    QCheckBox* pw_allow_copy = nullptr;
    QHBoxLayout* pw_permissions_row = nullptr;
    QPushButton* pw_run_btn = nullptr;
    ProgressPanel* pw_panel = nullptr;
    JobRunner* pw_runner = nullptr;

private:
    AppServices& app_;
};

QWidget* create_pdf_password_tool(AppServices& app);

} // namespace tavindo

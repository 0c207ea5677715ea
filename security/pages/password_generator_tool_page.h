#pragma once
// The password generator tool: one or many random passwords, the strength of the first, copying through the
// clipboard guard and saving one into the password vault.

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;

namespace tavindo {

class AppServices;
class VaultSession;

class PasswordGeneratorToolPage : public QWidget {
    Q_OBJECT
public:
    explicit PasswordGeneratorToolPage(AppServices& app, QWidget* parent = nullptr);

    VaultSession& session() { return session_; }

public slots:
    void run_generate_password();
    void copy_generated_password();
    void _copy_all_passwords();
    void _save_password_to_vault();

public:
    QSlider* pw_length_slider = nullptr;
    QSpinBox* pw_length_spin = nullptr;
    QCheckBox* pw_upper_check = nullptr;
    QCheckBox* pw_lower_check = nullptr;
    QCheckBox* pw_digits_check = nullptr;
    QCheckBox* pw_symbols_check = nullptr;
    QCheckBox* pw_ambiguous_check = nullptr;
    QSpinBox* pw_count_spin = nullptr;
    QPushButton* pw_generate_btn = nullptr;
    QPushButton* pw_copy_btn = nullptr;
    QLineEdit* pw_output = nullptr;
    QProgressBar* pw_strength_bar = nullptr;
    QLabel* pw_strength_label = nullptr;
    QListWidget* pw_list = nullptr;
    QPushButton* pw_save_btn = nullptr;
    QPushButton* pw_copy_all_btn = nullptr;

private:
    // Copy and save act on a generated password: enabled once there is one.
    void _sync_result_buttons();

    AppServices& app_;
    VaultSession& session_;
};

QWidget* create_password_generator_tool(AppServices& app);

} // namespace tavindo

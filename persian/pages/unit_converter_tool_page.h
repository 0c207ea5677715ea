#pragma once
// The tool page "مبدل واحدها": a value converted between two units of a category, and at the same time into
// every unit of that category.

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tavindo {

class AppServices;

class UnitConverterToolPage : public QWidget {
    Q_OBJECT
public:
    explicit UnitConverterToolPage(AppServices& app, QWidget* parent = nullptr);

    // The remembered "{result} {target unit}" of the last conversion (empty when there is none).
    QString unit_result_text() const { return _unit_result_text; }

public slots:
    void _refresh_unit_choices();
    void swap_units();
    void run_unit_convert();
    void _copy_unit_result();

public:
    QComboBox* unit_category = nullptr;
    QLineEdit* unit_value = nullptr;
    QComboBox* unit_from = nullptr;
    QPushButton* unit_swap_btn = nullptr;
    QComboBox* unit_to = nullptr;
    QLabel* unit_result = nullptr;
    QPushButton* unit_copy_btn = nullptr;
    QTableWidget* unit_table = nullptr;

private:
    void _fit_table_height();

    AppServices& app_;
    QString _unit_result_text;
};

QWidget* create_unit_converter_tool(AppServices& app);

} // namespace tavindo

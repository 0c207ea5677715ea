#pragma once
// Builders of the Persian conversion tools, named as in the tool catalogue.

class QWidget;

namespace tavindo {

class AppServices;

QWidget* create_number_words_tool(AppServices& app);
QWidget* create_date_converter_tool(AppServices& app);
QWidget* create_unit_converter_tool(AppServices& app);

} // namespace tavindo

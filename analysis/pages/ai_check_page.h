#pragma once
// The AI check page: a text in, an estimated percentage with a verdict, the per-kind report with advice and the
// text with its signs highlighted; the report can be copied or saved.

#include "analysis/ai_signs.h"

#include <QMetaType>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTextBrowser;

namespace tavindo {

class AppServices;
class JobRunner;
class ProgressPanel;
class TextDropEdit;

class AICheckPage : public QWidget {
    Q_OBJECT
public:
    explicit AICheckPage(AppServices& app, QWidget* parent = nullptr);

    // The plain report of the last shown result (empty before the first one and after a clear).
    QString last_report() const { return ai_last_report; }

public slots:
    void run_ai_detection();
    void _clear_ai_detector();
    void copy_ai_report();
    void save_ai_report();
    // Replaces the input with the clipboard text (an empty clipboard leaves it as it is).
    void paste_ai_input();
    void open_ai_file();

public:
    void _show_ai_results(const QString& text, const AIAnalysis& analysis);

    TextDropEdit* ai_input = nullptr;
    QLabel* ai_score_label = nullptr;
    QProgressBar* ai_score_bar = nullptr;
    QLabel* ai_caption = nullptr;
    QTabWidget* ai_tabs = nullptr;
    QTextBrowser* ai_report_view = nullptr;
    QTextBrowser* ai_highlight_view = nullptr;
    QPushButton* ai_copy_btn = nullptr;
    QPushButton* ai_save_btn = nullptr;
    ProgressPanel* ai_progress = nullptr;
    JobRunner* ai_runner = nullptr;
    QString ai_last_report;

private:
    bool _report_missing();

    AppServices& app_;
    // Raised by every analysis and clear: a background result of an older generation is dropped.
    quint64 generation_ = 0;
};

} // namespace tavindo

Q_DECLARE_METATYPE(tavindo::AIAnalysis)

#pragma once
// Word documents to PDF through LibreOffice running headless. No widgets: the window and the command line
// both use it. Each run gets its own LibreOffice profile and output folder; runs are serialised in the
// process; the finished PDF is moved without replacing anything to a free name in the output folder.

#include "pdf/pdf_ops.h"

#include <QString>

namespace tavindo {

// The LibreOffice program ("soffice", else "libreoffice") found on PATH; empty when it is not installed.
QString find_libreoffice();
// What to tell a user whose machine has no LibreOffice (Persian, with the Debian package to install).
QString libreoffice_install_hint();

struct WordToPdfOptions {
    QString program;         // the LibreOffice program; empty: find_libreoffice()
    int timeout_ms = 180000; // the whole LibreOffice process group is killed after this long
};

// Converts one document (.docx, .doc, .odt, .rtf …) to "<out_dir>/<name>.pdf" (made unique) and returns the
// written path. `callbacks.should_stop` is polled while LibreOffice runs: a stop kills it and throws
// PdfCancelled, leaving nothing behind. Throws UserError (Persian) when LibreOffice is missing, times out or
// writes nothing.
QString word_to_pdf(const QString& input, const QString& out_dir, const PdfCallbacks& callbacks = {},
                    const WordToPdfOptions& options = {});

} // namespace tavindo

// Build tool: turns a model description written in Markdown into the PDF
// document the help menu opens.
//
//   kal_make_document <input.md> <output.pdf>

#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

// Returns 2 for a wrong argument count, 1 when the input cannot be opened or no output file exists
// at the end, otherwise 0.
int main(int argc, char *argv[])
{
    // Has to exist before the document is laid out, since Qt's fonts depend on it.
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: kal_make_document <input.md> <output.pdf>\n");
        return 2;
    }
    QFile input(arguments[1]);
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(arguments[1]), qPrintable(input.errorString()));
        return 1;
    }
    QTextDocument document;
    document.setMarkdown(QString::fromUtf8(input.readAll()));

    QPdfWriter writer(arguments[2]);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    // The title is the first line of the text without its Markdown marks: "# Model A" gives "Model
    // A".
    writer.setTitle(document.toPlainText().section(QLatin1Char('\n'), 0, 0));
    writer.setCreator(QStringLiteral("Kalvorine_RMU48DSP"));
    document.print(&writer);
    if (!QFile::exists(arguments[2])) {
        std::fprintf(stderr, "%s: not written\n", qPrintable(arguments[2]));
        return 1;
    }
    return 0;
}

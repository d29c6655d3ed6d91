#include "tests/tiers/FileDoors.h"

#include "tests/tiers/IncludeEdges.h"
#include "tests/tiers/SqlDoors.h"

#include <QRegularExpression>

#include <functional>

namespace qwn::test {

namespace {

// The sources of the tiers, relative to the root and sorted, whose code (line comments and include
// lines left out) `found` says opens a file.
QStringList tierSourcesWhere(const QString &projectRoot, const std::function<bool(const QString &code)> &found)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include[^\n]*)re"),
                                            QRegularExpression::MultilineOption);
    return sourcesWhere(
        projectRoot, QString(), [](const QString &path) { return !IncludeEdges::tierOf(path).isEmpty(); },
        [&found](QString code) { return found(code.replace(include, QString())); });
}

} // namespace

QStringList FileDoors::opensPastTheDoor(const QString &projectRoot)
{
    static const QRegularExpression byName(QStringLiteral(
        R"re((?<![\w>.])::(?:open|openat|creat)\s*\(|\bfopen\s*\(|\bQFile::copy\s*\()re"
        R"re(|\b(?:QSaveFile|QTemporaryFile|QLockFile|QSerialPort|QSettings)\s*(?:>\s*)?(?:\w+\s*)?[({])re"
        R"re(|\bstd::[io]?fstream\b)re"
        R"re(|\bQPdfWriter\s*(?:\w+\s*)?\(\s*(?!&))re"
        // A picture from a file: a first argument that is a name, not a size, a resource, data or
        // a declared parameter.
        R"re(|\bQ(?:Image|Pixmap|Movie|ImageReader|Icon)\s*(?:\w+\s*)?\(\s*)re"
        R"re((?![\s)&]|const\b|QStringLiteral\(":|":|QByteArray\b|QSize\b|\d|[\w:]*::k[A-Z])re"
        R"re(|\w+(?:\s+|\s*[*&]\s*)\w+\s*[,)=]))re"));
    // A file or device of Qt's opened by its name: the object's name, to leave a QBuffer's aside.
    static const QRegularExpression deviceOpen(
        QStringLiteral(R"re(\b(\w+)\s*(?:\.|->)\s*open\s*\(\s*(?:QIODevice|QIODeviceBase|QFile|QFileDevice)::)re"));
    return tierSourcesWhere(projectRoot, [](const QString &code) {
        if (byName.match(code).hasMatch())
            return true;
        for (auto opened = deviceOpen.globalMatch(code); opened.hasNext();) {
            const QString object = QRegularExpression::escape(opened.next().captured(1));
            const QRegularExpression buffer(QStringLiteral(R"re(\bQBuffer\s*\*?\s*%1\b)re").arg(object));
            if (!buffer.match(code).hasMatch())
                return true;
        }
        return false;
    });
}

QStringList FileDoors::buildFileDialogs(const QString &projectRoot)
{
    static const QRegularExpression dialog(QStringLiteral(
        R"re(\bQ(?:File|Print|PageSetup|PrintPreview)Dialog\s*(?:\w+\s*)?[({;])re"
        R"re(|\bnew\s+Q(?:File|Print|PageSetup|PrintPreview)Dialog\b)re"
        R"re(|\bQFileDialog::get\w+\s*\(|\bpublic\s+Q(?:File|Print|PageSetup|PrintPreview)Dialog\b)re"));
    return tierSourcesWhere(projectRoot, [](const QString &code) { return dialog.match(code).hasMatch(); });
}

} // namespace qwn::test

#include "app/ChineseQtTexts.h"

#include "os/AppPath.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <array>
#include <cstring>

namespace qwn {

namespace {

// Texts of Qt's file icon provider that Qt's Chinese translations do not hold (the context is
// newer than they are); every other text is left to Qt's translations.
class FileKindTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char * /*disambiguation*/, int /*n*/) const override
    {
        if (!context || !sourceText || std::strcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        static const std::array<std::pair<const char *, const char *>, 6> texts{{
            {"Drive", "驱动器"},
            {"Folder", "文件夹"},
            {"File", "文件"},
            {"%1 File", "%1 文件"},
            {"Shortcut", "快捷方式"},
            {"Unknown", "未知"},
        }};
        for (const auto &[english, chinese] : texts)
            if (std::strcmp(sourceText, english) == 0)
                return QString::fromUtf8(chinese);
        return QString();
    }

    bool isEmpty() const override { return false; }
};

// A file's size as Chinese desktops write it: bytes below a kilobyte, else KB, MB, GB or TB with
// two decimals.
QString sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" 字节");
    static const std::array<const char *, 4> units{"KB", "MB", "GB", "TB"};
    double value = double(bytes);
    std::size_t unit = 0;
    for (value /= 1024; value >= 1024 && unit + 1 < units.size(); value /= 1024)
        ++unit;
    return QString::number(value, 'f', 2) + QLatin1Char(' ') + QLatin1String(units.at(unit));
}

// The file dialog's list with sizes and dates of change in the program's forms: Qt writes them in
// the language of the operating system's locale ("4.88 KiB", "15 Dec 2024").
class FileListTexts : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files || role != Qt::DisplayRole || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == 1)
            return files->isDir(source) ? QString() : sizeText(files->size(source));
        const QDateTime changed = files->lastModified(source);
        return changed.isValid() ? changed.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString();
    }
};

// Gives every file dialog of the program the list above, whoever opens it, before it is shown.
class FileDialogTexts : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto *dialog = qobject_cast<QFileDialog *>(watched); dialog && !dialog->proxyModel())
                dialog->setProxyModel(new FileListTexts(dialog));
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool installChineseQtTexts(QApplication &app)
{
    QLocale chinese(QLocale::Chinese, QLocale::China);
    // Numbers keep the forms the program reads and writes: no group separators either way.
    chinese.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(chinese);
    app.installEventFilter(new FileDialogTexts(&app));

    auto *translator = new QTranslator(&app);
    const QString name = QStringLiteral("qtbase_zh_CN");
    // past the door: Qt's own translations of its texts, beside Qt
    const bool found = translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                       || translator->load(name, appPath() + QStringLiteral("translations")); // past the door: or beside the program
    if (found)
        QApplication::installTranslator(translator);
    else
        delete translator;
    QApplication::installTranslator(new FileKindTexts(&app));
    return found;
}

} // namespace qwn

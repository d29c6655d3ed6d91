/*
 * Reads and rewrites a settings file of sections and key=value lines, keeping every line it does
 * not change. readLines loads the whole file as UTF-8, drops a byte-order mark and remembers
 * whether lines end in CRLF. read scans those lines for the first matching section and key; write
 * edits the same list and saves it with QSaveFile, using the remembered line ending. The free
 * functions tie this to Ziva.Ini and DataWork.ini beside the program, cut Ziva.Ini values to 99
 * GB18030 bytes, and install Ziva.Ini as the reader that platform services use.
 */
#include "common/IniFile.h"

#include "os/AppPath.h"
#include "common/GbText.h"
#include "platform/services/SettingsReader.h"
#include "platform/services/MessageService.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace qwn {

namespace {

// readIniItem passes this to leftGbBytes, so a value is cut to its longest leading part that fits
// in 99 GB18030 bytes.
constexpr int kReadLimitBytes = 99;

struct Lines
{
    QStringList lines;
    // write joins lines with this ending. It becomes CRLF when any CRLF appears in the file, so a
    // rewrite keeps the file's style; a missing file gets LF.
    QString lineEnd = QStringLiteral("\n");
};

Lines readLines(const QString &fileName)
{
    Lines result;
    QFile file(fileName);
    // past the door: the settings file beside the program
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QByteArray bytes = file.readAll();
    // The mark is dropped so that a header or key on the first line still parses, since trimming
    // does not remove it; write never puts it back.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.contains("\r\n"))
        result.lineEnd = QStringLiteral("\r\n");
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.lines = text.split(QLatin1Char('\n'));
    // A file that ends in a newline splits into one last empty text. Dropping it stops each
    // rewrite from adding a blank line, because write appends a line end after the last line.
    if (!result.lines.isEmpty() && result.lines.constLast().isEmpty())
        result.lines.removeLast();
    return result;
}

// A section header line "[name]": true with its name.
bool parseSection(const QString &line, QString *name)
{
    const QString trimmed = line.trimmed();
    // Anything after the first ']' is ignored, so "[Name] ; note" still names Name.
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (!trimmed.startsWith(QLatin1Char('[')) || close < 0)
        return false;
    *name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

bool isComment(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// A "key=value" line: true with its key and the raw text after "=".
bool parseKey(const QString &line, QString *key, QString *value = nullptr)
{
    QString ignored;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // Comments and headers are ruled out even when they hold '=', so "; a=b" is not a key. The key
    // ends at the first '=', so a value may itself contain '='.
    if (equals < 0 || isComment(line) || parseSection(line, &ignored))
        return false;
    *key = line.left(equals).trimmed();
    if (value)
        *value = line.mid(equals + 1);
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool quotedPair(const QString &text)
{
    // Both ends must be the same quote character, and a single quote alone is not a pair.
    return text.size() >= 2 && (text.front() == QLatin1Char('"') || text.front() == QLatin1Char('\''))
        && text.back() == text.front();
}

QString unquoted(const QString &raw)
{
    const QString trimmed = raw.trimmed();
    return quotedPair(trimmed) ? trimmed.mid(1, trimmed.size() - 2) : trimmed;
}

QString quotedForWrite(const QString &value)
{
    // Quotes are added when read would otherwise change the value: edge blanks would be trimmed
    // and a surrounding pair of quotes stripped. For example, " a" is stored in quotes and reads
    // back with its leading blank.
    if (value != value.trimmed() || quotedPair(value))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

bool fitsOnOneLine(const QString &text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

} // namespace

IniFile::IniFile(const QString &fileName) : m_fileName(fileName)
{
}

// Keys above the first header belong to no section and are never returned. Within the section, the
// first line with that key wins.
QString IniFile::read(const QString &section, const QString &key) const
{
    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    bool inSection = false;
    for (const QString &line : readLines(m_fileName).lines) {
        QString name, raw;
        if (parseSection(line, &name)) {
            if (inSection)
                break; // the first section of that name holds the value, as on Windows
            inSection = sameName(name, wantedSection);
        } else if (inSection && parseKey(line, &name, &raw) && sameName(name, wantedKey)) {
            return unquoted(raw);
        }
    }
    return QString();
}

bool IniFile::write(const QString &section, const QString &key, const QString &value) const
{
    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    // These refusals keep the written lines parseable. A ']' in the section would end its header
    // early, and a key holding '=' or starting with '[', ';' or '#' would read back as another
    // key, a header or a comment.
    if (wantedSection.isEmpty() || wantedKey.isEmpty() || wantedSection.contains(QLatin1Char(']'))
        || wantedKey.contains(QLatin1Char('=')) || wantedKey.startsWith(QLatin1Char('['))
        || wantedKey.startsWith(QLatin1Char(';')) || wantedKey.startsWith(QLatin1Char('#'))
        || !fitsOnOneLine(wantedSection) || !fitsOnOneLine(wantedKey) || !fitsOnOneLine(value))
        return false;

    Lines file = readLines(m_fileName);
    QStringList &lines = file.lines;
    qsizetype sectionLine = -1;
    qsizetype sectionEnd = lines.size(); // the line after the section's last key
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        if (parseSection(lines.at(i), &name)) {
            // Only the first section with the wanted name is searched, as in read.
            if (sectionLine >= 0) {
                sectionEnd = i;
                break;
            }
            if (sameName(name, wantedSection))
                sectionLine = i;
        } else if (sectionLine >= 0 && parseKey(lines.at(i), &name) && sameName(name, wantedKey)) {
            lines[i] = name + QLatin1Char('=') + quotedForWrite(value); // the key keeps its spelling
            // -1 marks that the key was replaced in place, so no line is inserted below.
            sectionEnd = -1;
            break;
        }
    }

    const QString newLine = wantedKey + QLatin1Char('=') + quotedForWrite(value);
    if (sectionLine < 0) {
        // A missing section goes at the end, after one blank line unless the file is empty or
        // already ends with a blank line.
        if (!lines.isEmpty() && !lines.constLast().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + wantedSection + QLatin1Char(']'));
        lines.append(newLine);
    } else if (sectionEnd >= 0) {
        // Suppose the header is at 3, a key at 4, a blank at 5 and the next header at 6. at starts
        // at 6, steps back to 5 and stops, so the new key lands at 5, ahead of the blank.
        qsizetype at = sectionEnd;
        while (at > sectionLine + 1 && lines.at(at - 1).trimmed().isEmpty())
            --at; // keep the blank lines between sections after the new key
        lines.insert(at, newLine);
    }

    // past the door: the settings file beside the program, written whole
    QSaveFile out(m_fileName);
    if (!out.open(QIODevice::WriteOnly)) // past the door: the same
        return false;
    out.write((lines.join(file.lineEnd) + file.lineEnd).toUtf8());
    // commit replaces the target only when every write succeeded; otherwise it returns false.
    return out.commit();
}

QString iniFileName()
{
    return appPath() + QStringLiteral("Ziva.Ini");
}

QString readIniItem(const QString &section, const QString &key)
{
    return leftGbBytes(IniFile(iniFileName()).read(section, key), kReadLimitBytes);
}

bool writeIniItem(const QString &section, const QString &key, const QString &value)
{
    if (IniFile(iniFileName()).write(section, key, value))
        return true;
    // Every failure of write shows this one notice, whether the arguments were refused or the file
    // could not be written.
    MessageService::information(QStringLiteral("请注意：调用WriteIniItem所需的参数不能为空值"), QStringLiteral("提示"));
    return false;
}

void installIniSettings()
{
    struct ZivaIni : SettingsReader
    {
        QString read(const QString &section, const QString &key) const override { return readIniItem(section, key); }
    };
    // Being a function-local static, the reader lives for the rest of the program, so the pointer
    // given to install stays valid; calling again installs the same object.
    static const ZivaIni settings;
    SettingsReader::install(&settings);
}

bool writeDataWorkIni(const QString &section, const QString &key, const QString &value)
{
    return IniFile(appPath() + QStringLiteral("DataWork.ini")).write(section, key, value);
}

} // namespace qwn

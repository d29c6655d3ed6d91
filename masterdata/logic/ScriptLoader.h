#pragma once

#include <QDateTime>
#include <QString>

namespace qwn {

// The scrambled scripts beside the program that the SQL panel runs, without widgets: where each
// lies, the plain copy that is run, and the messages of its loader.
class ScriptLoader
{
public:
    enum class Script { Upgrade, Pinyin, Restore };

    explicit ScriptLoader(Script script) : m_script(script) {}

    QString fileName() const;      // beside the program
    QString plainCopyName() const; // beside the program
    bool exists() const;
    QDateTime modified() const;

    // The question before loading: the upgrade and the restore name their file's date and time.
    QString question() const;
    QString notFoundMessage() const;

    // Deletes a copy an earlier, interrupted run may have left, then unscrambles the script into
    // a fresh copy and returns its text; false when the script or the copy is missing. An
    // unreadable script or an unwritable copy throws std::runtime_error.
    bool makePlainCopy(QString *text) const;
    void removePlainCopy() const;

private:
    Script m_script;
};

} // namespace qwn

#pragma once

#include <QString>

namespace qwn {

// What a button of a master-data list did: its work, nothing at all (an empty list or box), or
// a refusal whose message the window shows, moving the focus to the box it names.
struct EditOutcome
{
    enum Kind { Done, Nothing, Refused };
    enum class Box { None, Code, Name };

    Kind kind = Done;
    QString message;
    Box focus = Box::None;

    static EditOutcome done() { return {}; }
    static EditOutcome nothing() { return {Nothing, QString(), Box::None}; }
    static EditOutcome refused(const QString &message, Box focus = Box::None) { return {Refused, message, focus}; }
    // "[" + name + "]已经存在！"
    static EditOutcome duplicate(const QString &name)
    {
        return refused(QLatin1Char('[') + name + QStringLiteral("]已经存在！"));
    }
};

// "你真的要删除[" + name + "]吗？"
inline QString deleteQuestion(const QString &name)
{
    return QStringLiteral("你真的要删除[") + name + QStringLiteral("]吗？");
}

} // namespace qwn

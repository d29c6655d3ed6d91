#pragma once

#include "platform/services/MessageService.h"

#include <QList>

namespace qwn::test {

// Answers the message service in a test and keeps a record of every message shown. Boxes with a
// single answer (one button, or 确 定 beside 详细>>>) are answered with it; every box with a choice takes the next scripted answer,
// and a choice with no answer left fails the test (and is answered as closed by its title bar).
// Installs itself for its lifetime.
class ScriptedAnswerer : public MessageAnswerer
{
public:
    struct Shown
    {
        MessageRequest request;
        int result = 0;
        QString text() const { return request.text; }
        QString caption() const { return request.caption; }
        QStringList buttons() const { return request.buttonTexts; }
    };

    ScriptedAnswerer();
    ~ScriptedAnswerer() override;
    ScriptedAnswerer(const ScriptedAnswerer &) = delete;
    ScriptedAnswerer &operator=(const ScriptedAnswerer &) = delete;

    // Queues the answer to the next box that offers a choice (MsgYes, MsgNo, MsgOk, MsgCancel, MsgClosed).
    void answer(int result);

    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const; // the text of every message, in order
    Shown last() const { return m_shown.isEmpty() ? Shown() : m_shown.constLast(); }
    int pendingAnswers() const { return int(m_answers.size()); }
    void clear();

    int answer(const MessageRequest &request) override;

private:
    QList<int> m_answers;
    QList<Shown> m_shown;
    MessageAnswerer *m_previous;
};

} // namespace qwn::test

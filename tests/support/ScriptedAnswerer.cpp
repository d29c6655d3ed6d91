/*
 * Installs itself as the message service's answerer on construction, keeping the one it replaced,
 * and puts that one back on destruction. Answerers must therefore be destroyed in reverse order of
 * creation.
 */
#include "tests/support/ScriptedAnswerer.h"

#include <QTest>

namespace qwn::test {

ScriptedAnswerer::ScriptedAnswerer() : m_previous(MessageService::setAnswerer(this))
{
}

ScriptedAnswerer::~ScriptedAnswerer()
{
    MessageService::setAnswerer(m_previous);
}

void ScriptedAnswerer::answer(int result)
{
    m_answers.append(result);
}

QStringList ScriptedAnswerer::texts() const
{
    QStringList result;
    for (const Shown &shown : m_shown)
        result.append(shown.text());
    return result;
}

void ScriptedAnswerer::clear()
{
    m_answers.clear();
    m_shown.clear();
}

int ScriptedAnswerer::answer(const MessageRequest &request)
{
    int result = MsgClosed;
    // A single-answer box never uses a queued answer.
    const bool oneAnswer = request.buttonTexts.size() == 1
        || (request.style == MessageRequest::Style::MsgShowFrm && request.kind == MsgBoxOkDetail);
    if (oneAnswer) {
        result = MsgOk;
    } else if (!m_answers.isEmpty()) {
        result = m_answers.takeFirst();
    } else {
        // Without a queued answer the test fails, and result keeps MsgClosed.
        QTest::qFail(qPrintable(QStringLiteral("no scripted answer for the message \"%1\"").arg(request.text)),
                     __FILE__, __LINE__);
    }
    m_shown.append({request, result});
    return result;
}

} // namespace qwn::test

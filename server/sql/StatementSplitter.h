#pragma once

#include "server/sql/TsqlStatement.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qwn {

// The T-SQL statements of a text in order, each as written (untranslated) and trimmed. A text is
// split at ";", at lines that hold only "GO", and where a statement-start keyword stands at
// parenthesis depth 0 without a separator ("drop database x select 1" is two statements). The
// parts of one statement stay together: "insert into t select ...", "create view v as select ...",
// "IF EXISTS (...) DROP TABLE x", "update t set ...", "create index if not exists ...",
// "with recursive r as (...) select ...". Literals, bracketed names and comments
// never split.
QList<TsqlStatement> splitRequest(const QString &text);
// The same statements as texts only.
QStringList splitStatements(const QString &text);

} // namespace qwn

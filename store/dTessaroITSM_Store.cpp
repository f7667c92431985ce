// Store connection, statement factory and SQL log.
#include "core/DbugIntf.h"
#include "core/dTessaroITSM.h"
#include "core/uTools.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// 32 upper-case hexadecimal digits, unique among the module's statements.
QString NewStatementId()
{
    return GetNewGUID().remove(QLatin1Char('-'));
}

} // namespace

// Brings the schema up to date at each opening, so an older file gains the tables it lacks and the
// current views. The store must be open first, since both steps run SQL on it.
void TTessaroITSM::Db_Open(const QString &pFile)
{
    TDebugMethod lTrace(QStringLiteral("TTessaroITSM.Db_Open"));
    SendDebug(pFile);
    FStore.Open(pFile);
    Db_CreateTables();
    Db_CreateViews();
    lTrace.exit();
}

void TTessaroITSM::Db_Close()
{
    FStore.Close();
}

std::unique_ptr<TDbStatement> TTessaroITSM::DB_CreateCommand()
{
    // The statement keeps a pointer to FStore and its callback captures this, so it must not
    // outlive this object.
    return std::make_unique<TDbStatement>(&FStore, TDbStatement::tyKind::Command,
                                          QStringLiteral("Command_") + NewStatementId(),
                                          [this](TDbStatement &pSender, bool) { CommandBeforeExecute(pSender); });
}

std::unique_ptr<TDbStatement> TTessaroITSM::DB_CreateQuery()
{
    // Queries have a callback with two cases, and pOpening tells opening from executing. Both end
    // in Db_LogStatement, as commands do.
    return std::make_unique<TDbStatement>(&FStore, TDbStatement::tyKind::Query,
                                          QStringLiteral("Query_") + NewStatementId(),
                                          [this](TDbStatement &pSender, bool pOpening) {
                                              if (pOpening)
                                                  QueryBeforeOpen(pSender);
                                              else
                                                  QueryBeforeExecute(pSender);
                                          });
}

// For SQL without parameters, since nothing is bound between setting the text and running it.
void TTessaroITSM::DB_ExecuteSQL(const QString &pSQL)
{
    std::unique_ptr<TDbStatement> lCommand = DB_CreateCommand();
    lCommand->SetSQL(pSQL);
    lCommand->Execute();
}

void TTessaroITSM::CommandBeforeExecute(TDbStatement &pSender)
{
    Db_LogStatement(pSender.SQL());
}

void TTessaroITSM::QueryBeforeExecute(TDbStatement &pSender)
{
    Db_LogStatement(pSender.SQL());
}

void TTessaroITSM::QueryBeforeOpen(TDbStatement &pSender)
{
    Db_LogStatement(pSender.SQL());
}

// Writes each statement to a numbered file of its own while FSaveQueries is on; when it is off, no
// number is used up.
void TTessaroITSM::Db_LogStatement(const QString &pSQL)
{
    if (!FSaveQueries)
        return;
    // The number is spent even when the file cannot be written.
    ++FNoSQL;
    SendQueryNumber(FNoSQL);
    // The number follows FSQLPath directly, so a folder there must end with its separator.
    const QString lFile = FSQLPath + QString::number(FNoSQL) + QStringLiteral(".sql");
    QFile lOut(lFile);
    if (!lOut.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(lFile, lOut.errorString()));
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\n|\r"));
    // Line by line: a final line break ends the last line, it starts no empty one.
    QStringList lLines = pSQL.split(kLineBreak);
    // The split gives at least one piece, so last() is valid even for an empty text. "a\r\nb\n"
    // splits into "a", "b" and an empty piece, which is dropped, and is written as "a\nb\n".
    if (lLines.last().isEmpty())
        lLines.removeLast();
    QByteArray lText;
    for (const QString &lLine : std::as_const(lLines))
        lText += lLine.toUtf8() + '\n';
    // QFile buffers its output, so a full disk may show only at the flush; a short write counts as
    // a failure too.
    if (lOut.write(lText) != lText.size() || !lOut.flush())
        throw EFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(lFile, lOut.errorString()));
}

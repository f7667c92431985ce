// Ticket statuses and priorities of the local store, and the ticket page address.
#include "core/dTessaroITSM.h"

// Reads the ticket priorities and statuses from the local store, whole tables sorted by SubType
// and then reference, and builds the address of a ticket's page from its id. Each read runs its
// own query to the end and copies the rows out, so an empty table gives an empty list.
tyTicketPriorities TTessaroITSM::DB_GetTicketPriorities()
{
    tyTicketPriorities lResult;
    std::unique_ptr<TDbStatement> lQuery = DB_CreateQuery();
    lQuery->SetSQL(QStringLiteral("SELECT * FROM Tickets_Priority ORDER BY SubType, reference"));
    lQuery->Open();
    while (lQuery->Next()) {
        tyTicketPriority p;
        p.id = lQuery->Value(QStringLiteral("id")).toInt();
        p.SubType = lQuery->Value(QStringLiteral("SubType")).toString();
        p._reference = lQuery->Value(QStringLiteral("reference")).toString();
        p.Severity = lQuery->Value(QStringLiteral("Severity")).toInt();
        lResult.append(p);
    }
    lQuery->Close();
    return lResult;
}

tyTicketStatuts TTessaroITSM::DB_GetTicketStatus()
{
    tyTicketStatuts lResult;
    std::unique_ptr<TDbStatement> lQuery = DB_CreateQuery();
    lQuery->SetSQL(QStringLiteral("SELECT * FROM Tickets_Status ORDER BY SubType, reference"));
    lQuery->Open();
    while (lQuery->Next()) {
        tyTicketStatut s;
        s.id = lQuery->Value(QStringLiteral("id")).toInt();
        s.SubType = lQuery->Value(QStringLiteral("SubType")).toString();
        s._reference = lQuery->Value(QStringLiteral("reference")).toString();
        const QVariant c = lQuery->Value(QStringLiteral("Color"));
        // Only NULL gets the default 16777215, which is 0xFFFFFF; a stored 0 stays 0.
        s.Color = c.isNull() ? 16777215 : c.toInt();
        lResult.append(s);
    }
    lQuery->Close();
    return lResult;
}

QString TTessaroITSM::GetTicketURL(int pId) const
{
    // An id of 42 gives an address ending in all/42; the path brings its own leading slash.
    return GetTessaroItsmUrl() + QStringLiteral("/operators/tickets/all/") + QString::number(pId);
}

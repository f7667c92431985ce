// Addresses of the service's own web pages for the objects the programs show.
#include "core/dTessaroITSM.h"

namespace {

// Per kind prefix: the page in the operators' view and in the self-service
// view, and the metrics pages where the kind has them (nullptr: the
// properties page also stands for metrics).
struct tyPageTemplates
{
    const char *Prefix;
    const char *Operators;
    const char *SelfService;
    const char *OperatorsMetrics;
    const char *SelfServiceMetrics;
};

const tyPageTemplates kPages[] = {
    {"SRV", "%INSTANCE%/operators/infrastructure/inventory/server/%ID%/properties",
     "%INSTANCE%/ssp/infrastructure/server/%ID%/properties",
     "%INSTANCE%/operators/infrastructure/inventory/server/%ID%/metrics",
     "%INSTANCE%/ssp/infrastructure/server/%ID%/metrics"},
    {"STR", "%INSTANCE%/operators/infrastructure/inventory/storage/%ID%/properties",
     "%INSTANCE%/ssp/infrastructure/storage/%ID%/properties", nullptr, nullptr},
    {"NET", "%INSTANCE%/operators/infrastructure/inventory/network/component/%ID%/properties",
     "%INSTANCE%/ssp/infrastructure/network/component/%ID%/properties",
     "%INSTANCE%/operators/infrastructure/inventory/network/component/%ID%/metrics",
     "%INSTANCE%/ssp/infrastructure/network/component/%ID%/metrics"},
    {"DTB", "%INSTANCE%/operators/infrastructure/inventory/database/%ID%/properties",
     "%INSTANCE%/ssp/infrastructure/inventory/database/%ID%/properties",
     "%INSTANCE%/operators/infrastructure/inventory/database/%ID%/metrics",
     "%INSTANCE%/ssp/infrastructure/inventory/database/%ID%/metrics"},
    {"SAP", "%INSTANCE%/operators/infrastructure/inventory/sap-solution/%ID%/properties",
     "%INSTANCE%/ssp/infrastructure/software/sap-solution/%ID%/properties", nullptr, nullptr},
    {"APP", "%INSTANCE%/operators/infrastructure/inventory/app/%ID%/properties",
     "%INSTANCE%/ssp/infrastructure/app/%ID%/properties", nullptr, nullptr},
    {"SPC", "%INSTANCE%/operators/infrastructure/inventory/other/%ID%/properties",
     "%INSTANCE%/ssp/infrastructure/inventory/other/%ID%/properties", nullptr, nullptr},
    {"DOC", "%INSTANCE%/operators/document/%ID%", "%INSTANCE%/ssp/document/%ID%", nullptr, nullptr},
    // A check has no self-service page: its edit page stands there.
    {"CHK", "%INSTANCE%/operators/monitoring/supervisor-settings/check/%ID%",
     "%INSTANCE%/operators/monitoring/supervisor-settings/check/edit/%ID%", nullptr, nullptr},
};

const QString kTicketTemplate = QStringLiteral("%INSTANCE%/operators/tickets/all/%ID%");
const QString kCheckTemplate = QStringLiteral("%INSTANCE%/operators/monitoring/supervisor-settings/check/%ID%");

} // namespace

QString TTessaroITSM::GetEquipmentURL(const QString &pUuid, bool pSSP, bool pMetrics) const
{
    const QString lPrefix = pUuid.left(3).toUpper();
    for (const tyPageTemplates &t : kPages) {
        if (lPrefix != QLatin1String(t.Prefix))
            continue;
        const char *lMetrics = pSSP ? t.SelfServiceMetrics : t.OperatorsMetrics;
        const char *lTemplate = pMetrics && lMetrics ? lMetrics : (pSSP ? t.SelfService : t.Operators);
        // The id is whatever follows the prefix and its hyphen.
        return Grid_LinkAddress(QString::fromLatin1(lTemplate), pUuid.mid(4));
    }
    return QString();
}

QString TTessaroITSM::GetTicketURL(int pId) const
{
    return Grid_LinkAddress(kTicketTemplate, QString::number(pId));
}

QString TTessaroITSM::GetTessaroItsmCheckUrl() const
{
    return QString(kCheckTemplate).replace(QStringLiteral("%INSTANCE%"), GetTessaroItsmUrl());
}

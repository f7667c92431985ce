// The inventory records, each described once.
#include "core/uInventoryFields.h"

// Each entry ties a name to a pointer to member, so code that reads or writes a tyOrganization can
// walk the list instead of naming each field. The entries here use the two-argument form, where
// one name has to serve every use of the field. The longer form found in later descriptions splits
// the names: its second argument is the service's key, nullptr for none, and its last is the key
// for storing, a default QString for none.
const TRecordDescription<tyOrganization> &OrganizationDescription()
{
    using X = tyOrganization;
    // A function-local static is built on the first call, by one thread while any others wait.
    // Later calls just return the reference, which stays valid until static objects are destroyed
    // at program exit. Callers may therefore keep the reference, and no start-up order between
    // source files has to be arranged.
    static const TRecordDescription<X> d(std::vector<TRecordField<X>>{
        RField<X>("id", &X::id),
        RField<X>("name", &X::name),
        RField<X>("enabled", &X::enabled),
        RField<X>("notes", &X::notes),
        RField<X>("language", &X::language),
        RField<X>("timeZone", &X::timeZone),
        RField<X>("reportingModuleEnabled", &X::reportingModuleEnabled),
        RField<X>("ticketingModuleEnabled", &X::ticketingModuleEnabled),
        RField<X>("callsEnabled", &X::callsEnabled),
        RField<X>("incidentsEnabled", &X::incidentsEnabled),
        RField<X>("incidentCatalog", &X::incidentCatalog),
        RField<X>("requestsEnabled", &X::requestsEnabled),
        RField<X>("requestCatalog", &X::requestCatalog),
        RField<X>("changeRequestsEnabled", &X::changeRequestsEnabled),
        RField<X>("changeRequestCatalog", &X::changeRequestCatalog),
        RField<X>("problemsEnabled", &X::problemsEnabled),
        RField<X>("problemCatalog", &X::problemCatalog),
        RField<X>("releasesEnabled", &X::releasesEnabled),
        RField<X>("releaseCatalog", &X::releaseCatalog),
        RField<X>("ticketRating", &X::ticketRating),
        RField<X>("ticketMustBeCompletedAfterDays", &X::ticketMustBeCompletedAfterDays),
        RField<X>("monitoringAndInfrastructureModuleEnabled", &X::monitoringAndInfrastructureModuleEnabled),
        RField<X>("engineId", &X::engineId),
        RField<X>("autoAckExtremeAlerts", &X::autoAckExtremeAlerts),
        RField<X>("autoAckHighAlerts", &X::autoAckHighAlerts),
        RField<X>("autoAckMediumAlerts", &X::autoAckMediumAlerts),
        RField<X>("autoAckLowAlerts", &X::autoAckLowAlerts),
        RField<X>("autoAckInfoAlerts", &X::autoAckInfoAlerts),
        RField<X>("officeModuleEnabled", &X::officeModuleEnabled),
        RField<X>("docModuleEnabled", &X::docModuleEnabled),
        RField<X>("passwordModuleEnabled", &X::passwordModuleEnabled),
        RField<X>("communicationModuleEnabled", &X::communicationModuleEnabled),
        RField<X>("teams", &X::teams),
    });
    return d;
}

// The field set of the whole record, taken from the description without a list of names. A field
// added to OrganizationDescription reaches this set with no change here, unlike
// OrganizationListFields, which picks its fields by name.
const TJsonFields<tyOrganization> &OrganizationFields()
{
    // The initialiser calls OrganizationDescription(), which builds its own static first if
    // nothing has asked for it yet, so the two functions may be called in either order. Holding
    // the derived set in a static also avoids deriving it again on each call.
    static const TJsonFields<tyOrganization> f = OrganizationDescription().AllMembers();
    return f;
}

// A subset of nine fields: id, name and the seven module switches. Notes, language, the catalogs
// and teams are left out, and so are the finer switches such as callsEnabled or incidentsEnabled.
// A tyOrganization filled through this set has the same type as a full one but says nothing about
// those members, so use OrganizationFields() where they matter.
const TJsonFields<tyOrganization> &OrganizationListFields()
{
    // The names are plain strings, so the compiler cannot catch a misspelling. They have to match
    // the ones in OrganizationDescription: renaming an entry there means renaming it here, and a
    // new module switch joins this subset only when it is added to the list.
    static const TJsonFields<tyOrganization> f = OrganizationDescription().Members(
        {"id", "name", "communicationModuleEnabled", "docModuleEnabled", "monitoringAndInfrastructureModuleEnabled",
         "passwordModuleEnabled", "ticketingModuleEnabled", "officeModuleEnabled", "reportingModuleEnabled"});
    return f;
}

// members and organizations are bound with RField like the simple fields, not with RFieldRecords,
// so no field set for their elements is given here. Compare databases in DatabaseDescription,
// where the inner records bring their own set.
const TRecordDescription<tyTeam> &TeamDescription()
{
    using X = tyTeam;
    // Each entry names the record through the alias X, both as template argument and in the
    // pointer to member. A block copied for another record is thus switched over by changing the
    // alias alone, after which members that the new record lacks fail to compile.
    static const TRecordDescription<X> d(std::vector<TRecordField<X>>{
        RField<X>("id", &X::id),
        RField<X>("members", &X::members),
        RField<X>("name", &X::name),
        RField<X>("organizations", &X::organizations),
        RField<X>("remarks", &X::remarks),
    });
    return d;
}

// Two times occur twice: creationTimestamp and lastConnectionTimestamp use the short form, and
// each has a Dt companion with no service key but with its own key for storing. The service's
// answer does not supply the companions, so other code has to set them before an operator is
// stored; otherwise they are stored with whatever they hold. lastUpdateTimestamp has no companion.
const TRecordDescription<tyOperator> &OperatorDescription()
{
    using X = tyOperator;
    // The entries follow the alphabet by member name, which makes a missing or doubled one easy to
    // spot. As a result id stands in the middle, so the first entry must not be taken for the
    // record's key, as it could be in OrganizationDescription.
    static const TRecordDescription<X> d(std::vector<TRecordField<X>>{
        RField<X>("authenticationMode", &X::authenticationMode),
        RField<X>("authenticationService", &X::authenticationService),
        RField<X>("creationTimestamp", &X::creationTimestamp),
        RField<X>("creationTimestampDt", nullptr, &X::creationTimestampDt, QStringLiteral("creationTimestampDt")),
        RField<X>("creationUser", &X::creationUser),
        RField<X>("dateFormat", &X::dateFormat),
        RField<X>("department", &X::department),
        RField<X>("email", &X::email),
        RField<X>("externalReference", &X::externalReference),
        RField<X>("firstName", &X::firstName),
        RField<X>("hourFormat", &X::hourFormat),
        RField<X>("id", &X::id),
        RField<X>("language", &X::language),
        RField<X>("lastConnectionTimestamp", &X::lastConnectionTimestamp),
        RField<X>("lastConnectionTimestampDt", nullptr, &X::lastConnectionTimestampDt,
                  QStringLiteral("lastConnectionTimestampDt")),
        RField<X>("lastName", &X::lastName),
        RField<X>("lastUpdateTimestamp", &X::lastUpdateTimestamp),
        RField<X>("lastUpdateUser", &X::lastUpdateUser),
        RField<X>("login", &X::login),
        RField<X>("manager", &X::manager),
        RField<X>("mobileNumber", &X::mobileNumber),
        RField<X>("notificationEmail", &X::notificationEmail),
        RField<X>("phoneNumber", &X::phoneNumber),
        RField<X>("position", &X::position),
        RField<X>("profile", &X::profile),
        RField<X>("remarks", &X::remarks),
        RField<X>("serviceDeskProfile", &X::serviceDeskProfile),
        RField<X>("site", &X::site),
        RField<X>("status", &X::status),
        RField<X>("teams", &X::teams),
        RField<X>("timeZone", &X::timeZone),
        RField<X>("twoFactorAuthActive", &X::twoFactorAuthActive),
    });
    return d;
}

// organization and password both lack a service key, but they differ in the last argument.
// organization is still stored under its own name, so other code must set it before the user is
// stored. password has no key for storing either and lives only in the record in memory: it is
// lost when that record goes, and a user read back from storage does not bring it along.
const TRecordDescription<tyEndUser> &EndUserDescription()
{
    using X = tyEndUser;
    // Unlike tyOperator, this record has lastConnectionTimestamp in the short form alone, with no
    // Dt entry beside it. Code that treats operators and end users alike cannot count on the
    // companion being described for both.
    static const TRecordDescription<X> d(std::vector<TRecordField<X>>{
        RField<X>("id", &X::id),
        RField<X>("department", &X::department),
        RField<X>("organization", nullptr, &X::organization, QStringLiteral("organization")),
        RField<X>("firstName", &X::firstName),
        RField<X>("lastName", &X::lastName),
        RField<X>("position", &X::position),
        RField<X>("email", &X::email),
        RField<X>("notificationEmail", &X::notificationEmail),
        RField<X>("externalReference", &X::externalReference),
        RField<X>("remarks", &X::remarks),
        RField<X>("status", &X::status),
        RField<X>("login", &X::login),
        RField<X>("twoFactorAuthActive", &X::twoFactorAuthActive),
        RField<X>("authenticationMode", &X::authenticationMode),
        RField<X>("authenticationService", &X::authenticationService),
        RField<X>("profile", &X::profile),
        RField<X>("language", &X::language),
        RField<X>("dateFormat", &X::dateFormat),
        RField<X>("hourFormat", &X::hourFormat),
        RField<X>("timeZone", &X::timeZone),
        RField<X>("lastConnectionTimestamp", &X::lastConnectionTimestamp),
        RField<X>("lastUpdateUser", &X::lastUpdateUser),
        RField<X>("lastUpdateTimestamp", &X::lastUpdateTimestamp),
        RField<X>("password", nullptr, &X::password, QString()),
    });
    return d;
}

// organization uses the short form here, whereas in EndUserDescription the field of that name has
// no service key. The same name thus has a different source in the two records, and copying the
// entry from one list to the other would change where the value comes from.
const TRecordDescription<tyDepartment> &DepartmentDescription()
{
    using X = tyDepartment;
    static const TRecordDescription<X> d(std::vector<TRecordField<X>>{
        RField<X>("id", &X::id),
        RField<X>("name", &X::name),
        RField<X>("organization", &X::organization),
    });
    return d;
}

// Spelling hints at the source of a member. Apart from EquipmentType and Accounting, the
// capitalised ones, such as SystemEdition, Memory or NbChecks, have no service key and are stored
// under their own names, and cleanName is treated the same way. Other code has to fill them before
// a server is stored. EquipmentType differs again: the service's key and the storing key are both
// "type", so neither side knows the C++ name.
const TRecordDescription<tyServer> &ServerDescription()
{
    using S = tyServer;
    // The twelve RFieldIn entries reach through one member into another: the invoiceDate entry
    // addresses Accounting.invoiceDate within a server. The two RFieldKept entries, Accounting and
    // specificProperties, give a name and the kind List but no pointer to member, so they bind
    // nothing in tyServer themselves. The name Accounting is therefore carried by several entries,
    // and a search by that name alone does not lead to a single field.
    static const TRecordDescription<S> d({
        RField<S>("uuid", &S::uuid),
        RField<S>("id", &S::id),
        RField<S>("organization", &S::organization),
        RField<S>("numberOfOrganizations", &S::numberOfOrganizations),
        RField<S>("organizations", &S::organizations),
        RField<S>("environment", &S::environment),
        RField<S>("name", &S::name),
        RField<S>("cleanName", nullptr, &S::cleanName, QStringLiteral("cleanName")),
        RField<S>("description", &S::description),
        RField<S>("EquipmentType", "type", &S::EquipmentType, QStringLiteral("type")),
        RField<S>("subType", &S::subType),
        RField<S>("status", &S::status),
        RField<S>("externalReference", &S::externalReference),
        RField<S>("os", &S::os),
        RField<S>("SystemEdition", nullptr, &S::SystemEdition, QStringLiteral("SystemEdition")),
        RField<S>("SystemVersion", nullptr, &S::SystemVersion, QStringLiteral("SystemVersion")),
        RField<S>("SystemType", nullptr, &S::SystemType, QStringLiteral("SystemType")),
        RField<S>("ProcessorType", nullptr, &S::ProcessorType, QStringLiteral("ProcessorType")),
        RField<S>("ProcessorSpeed", nullptr, &S::ProcessorSpeed, QStringLiteral("ProcessorSpeed")),
        RField<S>("ProcessorCores", nullptr, &S::ProcessorCores, QStringLiteral("ProcessorCores")),
        RField<S>("Memory", nullptr, &S::Memory, QStringLiteral("Memory")),
        RField<S>("Storage", nullptr, &S::Storage, QStringLiteral("Storage")),
        RField<S>("notes", &S::notes),
        RField<S>("supplier", &S::supplier),
        RField<S>("brand", &S::brand),
        RField<S>("model", &S::model),
        RField<S>("serialNumber", &S::serialNumber),
        RField<S>("Warranty", nullptr, &S::Warranty, QStringLiteral("Warranty")),
        RField<S>("AcquisitionDate", nullptr, &S::AcquisitionDate, QStringLiteral("AcquisitionDate")),
        RField<S>("RenewalDate", nullptr, &S::RenewalDate, QStringLiteral("RenewalDate")),
        RField<S>("RenewalNotification", nullptr, &S::RenewalNotification, QStringLiteral("RenewalNotification")),
        RField<S>("technicalNotes", &S::technicalNotes),
        RField<S>("locationOption", &S::locationOption),
        RField<S>("location", &S::location),
        RField<S>("locationSite", &S::locationSite),
        RField<S>("dataCenter", &S::dataCenter),
        RField<S>("rack", &S::rack),
        RField<S>("SlaIncidents", nullptr, &S::SlaIncidents, QStringLiteral("SlaIncidents")),
        RField<S>("SlaRequests", nullptr, &S::SlaRequests, QStringLiteral("SlaRequests")),
        RField<S>("SlaChanges", nullptr, &S::SlaChanges, QStringLiteral("SlaChanges")),
        RField<S>("inventoryEnabled", &S::inventoryEnabled),
        RField<S>("lastInventoryMessage", &S::lastInventoryMessage),
        RField<S>("lastInventoryTimestamp", &S::lastInventoryTimestamp),
        RField<S>("lastInventoryUser", &S::lastInventoryUser),
        RField<S>("metricsEnabled", &S::metricsEnabled),
        RField<S>("monitoringEnabled", &S::monitoringEnabled),
        RField<S>("EngineName", nullptr, &S::EngineName, QStringLiteral("EngineName")),
        RField<S>("engineId", &S::engineId),
        RField<S>("dnsName", &S::dnsName),
        RField<S>("AvailabilityCheck", nullptr, &S::AvailabilityCheck, QStringLiteral("AvailabilityCheck")),
        RField<S>("ParentNode", nullptr, &S::ParentNode, QStringLiteral("ParentNode")),
        RField<S>("username", &S::username),
        RField<S>("connectionType", &S::connectionType),
        RField<S>("sshKey", &S::sshKey),
        RField<S>("relaxSsl", &S::relaxSsl),
        RField<S>("useHostSystem", &S::useHostSystem),
        RField<S>("hostSystem", &S::hostSystem),
        RField<S>("useSsl", &S::useSsl),
        RField<S>("connectionTimeout", &S::connectionTimeout),
        RField<S>("port", &S::port),
        RField<S>("ClusterOption", nullptr, &S::ClusterOption, QStringLiteral("ClusterOption")),
        RField<S>("snmpPort", &S::snmpPort),
        RField<S>("snmpCommunity", &S::snmpCommunity),
        RField<S>("snmpVersion", &S::snmpVersion),
        RField<S>("snmpAuthProtocol", &S::snmpAuthProtocol),
        RField<S>("snmpAuthUsername", &S::snmpAuthUsername),
        RField<S>("snmpPrivacyProtocol", &S::snmpPrivacyProtocol),
        RField<S>("NbChecks", nullptr, &S::NbChecks, QStringLiteral("NbChecks")),
        RField<S>("NbActiveChecks", nullptr, &S::NbActiveChecks, QStringLiteral("NbActiveChecks")),
        RField<S>("tags", &S::tags),
        RFieldKept<S>("Accounting", tyFieldKind::List),
        RFieldIn<S>("Accounting", &S::Accounting, "assetReference", &tyAccounting::assetReference),
        RFieldIn<S>("Accounting", &S::Accounting, "invoiceReference", &tyAccounting::invoiceReference),
        RFieldIn<S>("Accounting", &S::Accounting, "invoiceDate", &tyAccounting::invoiceDate),
        RFieldIn<S>("Accounting", &S::Accounting, "orderReference", &tyAccounting::orderReference),
        RFieldIn<S>("Accounting", &S::Accounting, "amortizationStart", &tyAccounting::amortizationStart),
        RFieldIn<S>("Accounting", &S::Accounting, "amortizationDuration", &tyAccounting::amortizationDuration),
        RFieldIn<S>("Accounting", &S::Accounting, "amortizationEnd", &tyAccounting::amortizationEnd),
        RFieldIn<S>("Accounting", &S::Accounting, "amortizationLast", &tyAccounting::amortizationLast),
        RFieldIn<S>("Accounting", &S::Accounting, "invoiceAmount", &tyAccounting::invoiceAmount),
        RFieldIn<S>("Accounting", &S::Accounting, "amortizationDoneAmount", &tyAccounting::amortizationDoneAmount),
        RFieldIn<S>("Accounting", &S::Accounting, "amortizationToGoAmount", &tyAccounting::amortizationToGoAmount),
        RFieldIn<S>("Accounting", &S::Accounting, "accountingNotes", &tyAccounting::accountingNotes),
        RFieldKept<S>("specificProperties", tyFieldKind::List),
    });
    return d;
}

// The twelve accounting fields that tyServer keeps in its nested Accounting member are direct
// members here, amortizationStart and invoiceAmount among them. Code that handles costs for both
// records needs two ways to reach them, even though the field names are the same.
const TRecordDescription<tyStorage> &StorageDescription()
{
    using X = tyStorage;
    // Every entry has the short form, so no field here is marked as store-only or as memory-only,
    // and none is stored under a name different from the one it is read by. After the six leading
    // entries, id to description, the rest follow the alphabet, with the underscore of _type
    // disregarded. organizationFilter has no counterpart in the server or network lists.
    static const TRecordDescription<X> d(std::vector<TRecordField<X>>{
        RField<X>("id", &X::id),
        RField<X>("uuid", &X::uuid),
        RField<X>("organization", &X::organization),
        RField<X>("environment", &X::environment),
        RField<X>("name", &X::name),
        RField<X>("description", &X::description),
        RField<X>("accountingNotes", &X::accountingNotes),
        RField<X>("amortizationDoneAmount", &X::amortizationDoneAmount),
        RField<X>("amortizationDuration", &X::amortizationDuration),
        RField<X>("amortizationEnd", &X::amortizationEnd),
        RField<X>("amortizationLast", &X::amortizationLast),
        RField<X>("amortizationStart", &X::amortizationStart),
        RField<X>("amortizationToGoAmount", &X::amortizationToGoAmount),
        RField<X>("assetReference", &X::assetReference),
        RField<X>("brand", &X::brand),
        RField<X>("connectionTimeout", &X::connectionTimeout),
        RField<X>("connectionType", &X::connectionType),
        RField<X>("dataCenter", &X::dataCenter),
        RField<X>("dnsName", &X::dnsName),
        RField<X>("engineId", &X::engineId),
        RField<X>("externalReference", &X::externalReference),
        RField<X>("hostSystem", &X::hostSystem),
        RField<X>("inventoryEnabled", &X::inventoryEnabled),
        RField<X>("invoiceAmount", &X::invoiceAmount),
        RField<X>("invoiceDate", &X::invoiceDate),
        RField<X>("invoiceReference", &X::invoiceReference),
        RField<X>("lastInventoryMessage", &X::lastInventoryMessage),
        RField<X>("lastInventoryTimestamp", &X::lastInventoryTimestamp),
        RField<X>("lastInventoryUser", &X::lastInventoryUser),
        RField<X>("location", &X::location),
        RField<X>("locationOption", &X::locationOption),
        RField<X>("locationSite", &X::locationSite),
        RField<X>("metricsEnabled", &X::metricsEnabled),
        RField<X>("model", &X::model),
        RField<X>("monitoringEnabled", &X::monitoringEnabled),
        RField<X>("notes", &X::notes),
        RField<X>("numberOfOrganizations", &X::numberOfOrganizations),
        RField<X>("orderReference", &X::orderReference),
        RField<X>("organizationFilter", &X::organizationFilter),
        RField<X>("organizations", &X::organizations),
        RField<X>("port", &X::port),
        RField<X>("rack", &X::rack),
        RField<X>("relaxSsl", &X::relaxSsl),
        RField<X>("serialNumber", &X::serialNumber),
        RField<X>("snmpAuthProtocol", &X::snmpAuthProtocol),
        RField<X>("snmpAuthUsername", &X::snmpAuthUsername),
        RField<X>("snmpCommunity", &X::snmpCommunity),
        RField<X>("snmpPort", &X::snmpPort),
        RField<X>("snmpPrivacyProtocol", &X::snmpPrivacyProtocol),
        RField<X>("snmpVersion", &X::snmpVersion),
        RField<X>("sshKey", &X::sshKey),
        RField<X>("status", &X::status),
        RField<X>("subType", &X::subType),
        RField<X>("supplier", &X::supplier),
        RField<X>("tags", &X::tags),
        RField<X>("technicalNotes", &X::technicalNotes),
        RField<X>("_type", &X::_type),
        RField<X>("useHostSystem", &X::useHostSystem),
        RField<X>("useSsl", &X::useSsl),
        RField<X>("username", &X::username),
    });
    return d;
}

namespace {

// Network components, specific nodes and HCI platforms share their fields.
template <class R> TRecordDescription<R> NetworkLike()
{
    // The pointers name members of tyNetwork while the entries belong to R. C++ converts a pointer
    // to a base class member into one for a derived class, but not for an unrelated class, so R
    // must be tyNetwork or derive from it. The description is returned by value and built anew on
    // each call, which is why the three functions below each keep their result in a static. _Type
    // follows the pattern of EquipmentType in tyServer: "type" is its key on both sides.
    return TRecordDescription<R>({
        RField<R>("id", &tyNetwork::id),
        RField<R>("uuid", &tyNetwork::uuid),
        RField<R>("organization", &tyNetwork::organization),
        RField<R>("environment", &tyNetwork::environment),
        RField<R>("_Type", "type", &tyNetwork::_Type, QStringLiteral("type")),
        RField<R>("subType", &tyNetwork::subType),
        RField<R>("name", &tyNetwork::name),
        RField<R>("description", &tyNetwork::description),
        RField<R>("externalReference", &tyNetwork::externalReference),
        RField<R>("status", &tyNetwork::status),
        RField<R>("tags", &tyNetwork::tags),
        RField<R>("notes", &tyNetwork::notes),
        RField<R>("supplier", &tyNetwork::supplier),
        RField<R>("brand", &tyNetwork::brand),
        RField<R>("model", &tyNetwork::model),
        RField<R>("serialNumber", &tyNetwork::serialNumber),
        RField<R>("technicalNotes", &tyNetwork::technicalNotes),
        RField<R>("locationOption", &tyNetwork::locationOption),
        RField<R>("locationSite", &tyNetwork::locationSite),
        RField<R>("location", &tyNetwork::location),
        RField<R>("dataCenter", &tyNetwork::dataCenter),
        RField<R>("rack", &tyNetwork::rack),
        RField<R>("inventoryEnabled", &tyNetwork::inventoryEnabled),
        RField<R>("lastInventoryTimestamp", &tyNetwork::lastInventoryTimestamp),
        RField<R>("lastInventoryUser", &tyNetwork::lastInventoryUser),
        RField<R>("lastInventoryMessage", &tyNetwork::lastInventoryMessage),
        RField<R>("metricsEnabled", &tyNetwork::metricsEnabled),
        RField<R>("monitoringEnabled", &tyNetwork::monitoringEnabled),
        RField<R>("engineId", &tyNetwork::engineId),
        RField<R>("dnsName", &tyNetwork::dnsName),
        RField<R>("username", &tyNetwork::username),
        RField<R>("connectionType", &tyNetwork::connectionType),
        RField<R>("sshKey", &tyNetwork::sshKey),
        RField<R>("connectionTimeout", &tyNetwork::connectionTimeout),
        RField<R>("port", &tyNetwork::port),
        RField<R>("snmpPort", &tyNetwork::snmpPort),
        RField<R>("snmpCommunity", &tyNetwork::snmpCommunity),
        RField<R>("snmpVersion", &tyNetwork::snmpVersion),
        RField<R>("snmpAuthProtocol", &tyNetwork::snmpAuthProtocol),
        RField<R>("snmpAuthUsername", &tyNetwork::snmpAuthUsername),
        RField<R>("snmpPrivacyProtocol", &tyNetwork::snmpPrivacyProtocol),
        RField<R>("assetReference", &tyNetwork::assetReference),
        RField<R>("hostSystem", &tyNetwork::hostSystem),
        RField<R>("useHostSystem", &tyNetwork::useHostSystem),
        RField<R>("relaxSsl", &tyNetwork::relaxSsl),
        RField<R>("useSsl", &tyNetwork::useSsl),
        RField<R>("numberOfOrganizations", &tyNetwork::numberOfOrganizations),
        RField<R>("organizations", &tyNetwork::organizations),
        RField<R>("accountingNotes", &tyNetwork::accountingNotes),
        RField<R>("amortizationDoneAmount", &tyNetwork::amortizationDoneAmount),
        RField<R>("amortizationDuration", &tyNetwork::amortizationDuration),
        RField<R>("amortizationEnd", &tyNetwork::amortizationEnd),
        RField<R>("amortizationLast", &tyNetwork::amortizationLast),
        RField<R>("amortizationStart", &tyNetwork::amortizationStart),
        RField<R>("amortizationToGoAmount", &tyNetwork::amortizationToGoAmount),
        RField<R>("invoiceAmount", &tyNetwork::invoiceAmount),
        RField<R>("invoiceDate", &tyNetwork::invoiceDate),
        RField<R>("invoiceReference", &tyNetwork::invoiceReference),
        RField<R>("orderReference", &tyNetwork::orderReference),
    });
}

} // namespace

// TRecordDescription<tyNetwork> and TRecordDescription<tyHci> are unrelated types even though
// their entries look alike, so each record type needs its own function and its own static. One
// shared object could not serve all three.
const TRecordDescription<tyNetwork> &NetworkDescription()
{
    static const TRecordDescription<tyNetwork> d = NetworkLike<tyNetwork>();
    return d;
}

// An entry added to or removed from NetworkLike changes this description together with those of
// tyNetwork and tyHci. A field meant for specific nodes alone does not belong in the template,
// where it would have to exist in tyNetwork and would appear for all three kinds.
const TRecordDescription<tySpecificNode> &SpecificNodeDescription()
{
    static const TRecordDescription<tySpecificNode> d = NetworkLike<tySpecificNode>();
    return d;
}

// Only what tyNetwork provides is described. A member declared in tyHci itself would be neither
// read nor stored through this list until it got an entry of its own, and the compiler would give
// no hint of that.
const TRecordDescription<tyHci> &HciDescription()
{
    static const TRecordDescription<tyHci> d = NetworkLike<tyHci>();
    return d;
}

// server goes by two names: it is read from the service as "server" but stored as "dbServer". A
// value of 12 that arrives under "server" is thus found in storage under "dbServer", and a lookup
// there by the service's name would miss it. The other three fields have one name throughout.
const TRecordDescription<tyDatabaseInfo> &DatabaseInfoDescription()
{
    using X = tyDatabaseInfo;
    static const TRecordDescription<X> d(std::vector<TRecordField<X>>{
        RField<X>("id", &X::id),
        RField<X>("name", &X::name),
        RField<X>("metricsEnabled", &X::metricsEnabled),
        RField<X>("server", "server", &X::server, QStringLiteral("dbServer")),
    });
    return d;
}

// Two levels meet here: a tyDatabase holds a databases member whose elements are tyDatabaseInfo
// records. RFieldRecords binds that member and takes the field set for the elements along, so
// reading the outer record also covers the inner ones. monitoringEnabled has neither a service key
// nor a storing key, so its value comes from other code and is not kept in storage, while
// metricsEnabled beside it uses the short form.
const TRecordDescription<tyDatabase> &DatabaseDescription()
{
    using X = tyDatabase;
    // DatabaseInfoDescription() is called from within this initialiser and builds its static on
    // the way if needed. That works as long as the calls run one way: if the inner description
    // called DatabaseDescription() in turn, the initialisation would re-enter itself, which C++
    // leaves undefined. The inner fields are picked by name, and the four names are all that exist
    // now; a fifth entry added to DatabaseInfoDescription takes part here only once it is listed
    // too.
    static const TRecordDescription<X> d(std::vector<TRecordField<X>>{
        RField<X>("id", &X::id),
        RField<X>("uuid", &X::uuid),
        RField<X>("description", &X::description),
        RField<X>("externalReference", &X::externalReference),
        RField<X>("dbDriver", &X::dbDriver),
        RField<X>("connectionType", &X::connectionType),
        RField<X>("connectionOption", &X::connectionOption),
        RField<X>("jdbcUrl", &X::jdbcUrl),
        RField<X>("monitoringEnabled", nullptr, &X::monitoringEnabled, QString()),
        RField<X>("metricsEnabled", &X::metricsEnabled),
        RField<X>("port", &X::port),
        RField<X>("username", &X::username),
        RField<X>("remarks", &X::remarks),
        RField<X>("organization", &X::organization),
        RField<X>("equipment", &X::equipment),
        RFieldRecords<X>("databases", &X::databases,
                         DatabaseInfoDescription().Members({"id", "metricsEnabled", "name", "server"})),
    });
    return d;
}

// Serves on its own and as the element description for the instances member of tySAPSystem. Since
// SAPSystemDescription takes all its members, an entry added here also changes what is handled
// inside a system.
const TRecordDescription<tySAPInstance> &SAPInstanceDescription()
{
    using X = tySAPInstance;
    // equipmentName uses the short form, so it shares one name for reading and storing, in
    // contrast to EngineName in tyServer, which has no service key. instanceType is called "type"
    // on both sides; code that works with raw JSON or stored rows must look for that name and not
    // for the member's.
    static const TRecordDescription<X> d(std::vector<TRecordField<X>>{
        RField<X>("system", &X::system),
        RField<X>("id", &X::id),
        RField<X>("systemNumber", &X::systemNumber),
        RField<X>("description", &X::description),
        RField<X>("equipment", &X::equipment),
        RField<X>("equipmentName", &X::equipmentName),
        RField<X>("javaCheckPort", &X::javaCheckPort),
        RField<X>("javaPort", &X::javaPort),
        RField<X>("instanceType", "type", &X::instanceType, QStringLiteral("type")),
        RField<X>("useForInventory", &X::useForInventory),
        RField<X>("useForReports", &X::useForReports),
    });
    return d;
}

// The components member of tySAPSystem is handled through this list. The fields are all in the
// short form, so renaming one here changes the key it is read by and the key it is stored by at
// once, and data stored under the old key would no longer match.
const TRecordDescription<tySAPComponent> &SAPComponentDescription()
{
    using X = tySAPComponent;
    static const TRecordDescription<X> d(std::vector<TRecordField<X>>{
        RField<X>("description", &X::description),
        RField<X>("id", &X::id),
        RField<X>("level", &X::level),
        RField<X>("name", &X::name),
        RField<X>("supportPackage", &X::supportPackage),
        RField<X>("version", &X::version),
    });
    return d;
}

// password has neither a service key nor a storing key, so it has to be put into the record by
// other code and is gone once the record is. username and javaUsername, by contrast, use the short
// form. A system loaded from storage therefore has its user names but still needs its password
// from elsewhere.
const TRecordDescription<tySAPSystem> &SAPSystemDescription()
{
    using X = tySAPSystem;
    // instances and components each bring the complete set of their inner description, so unlike
    // databases in DatabaseDescription there is no list of names to extend here. Both inner
    // descriptions are finished before this static exists, since they are called while its entries
    // are being put together; neither may call back into this function.
    static const TRecordDescription<X> d(std::vector<TRecordField<X>>{
        RField<X>("id", &X::id),
        RField<X>("uuid", &X::uuid),
        RField<X>("organization", &X::organization),
        RField<X>("environment", &X::environment),
        RField<X>("description", &X::description),
        RField<X>("stackType", &X::stackType),
        RField<X>("systemId", &X::systemId),
        RField<X>("infrastructureMode", &X::infrastructureMode),
        RField<X>("equipment", &X::equipment),
        RField<X>("serverName", &X::serverName),
        RField<X>("engine", &X::engine),
        RField<X>("authenticationMode", &X::authenticationMode),
        RField<X>("authUser", &X::authUser),
        RField<X>("authPort", &X::authPort),
        RField<X>("authClientId", &X::authClientId),
        RField<X>("fingerprint", &X::fingerprint),
        RField<X>("region", &X::region),
        RField<X>("tenant", &X::tenant),
        RField<X>("abapCentralService", &X::abapCentralService),
        RField<X>("username", &X::username),
        RField<X>("password", nullptr, &X::password, QString()),
        RField<X>("javaCentralService", &X::javaCentralService),
        RField<X>("javaUsername", &X::javaUsername),
        RField<X>("clientId", &X::clientId),
        RField<X>("router", &X::router),
        RField<X>("logonGroupEnabled", &X::logonGroupEnabled),
        RField<X>("logonGroup", &X::logonGroup),
        RField<X>("logonGroupPort", &X::logonGroupPort),
        RField<X>("sncEnabled", &X::sncEnabled),
        RField<X>("sncSecurityLevel", &X::sncSecurityLevel),
        RField<X>("sncMyName", &X::sncMyName),
        RField<X>("sncPartnerName", &X::sncPartnerName),
        RField<X>("monitoringEnabled", &X::monitoringEnabled),
        RField<X>("inventoryEnabled", &X::inventoryEnabled),
        RField<X>("lastInventoryTimestamp", &X::lastInventoryTimestamp),
        RField<X>("lastInventoryMessage", &X::lastInventoryMessage),
        RField<X>("lastInventoryUser", &X::lastInventoryUser),
        RField<X>("remarks", &X::remarks),
        RField<X>("abapLoadVersion", &X::abapLoadVersion),
        RField<X>("componentsVersion", &X::componentsVersion),
        RField<X>("cuaLoadVersion", &X::cuaLoadVersion),
        RField<X>("dbHost", &X::dbHost),
        RField<X>("dbLibrary", &X::dbLibrary),
        RField<X>("dbName", &X::dbName),
        RField<X>("dbOwner", &X::dbOwner),
        RField<X>("dbRelease", &X::dbRelease),
        RField<X>("dbSize", &X::dbSize),
        RField<X>("dbType", &X::dbType),
        RField<X>("dialogUsersCount", &X::dialogUsersCount),
        RField<X>("externalReference", &X::externalReference),
        RField<X>("installationNumber", &X::installationNumber),
        RField<X>("kernelCompiled", &X::kernelCompiled),
        RField<X>("kernelPatchLevel", &X::kernelPatchLevel),
        RField<X>("kernelRelease", &X::kernelRelease),
        RField<X>("licenceExpiry", &X::licenceExpiry),
        RField<X>("kind", &X::kind),
        RField<X>("rsyn", &X::rsyn),
        RField<X>("unicode", &X::unicode),
        RField<X>("supportedDatabases", &X::supportedDatabases),
        RField<X>("supportedSapVersions", &X::supportedSapVersions),
        RField<X>("tags", &X::tags),
        RFieldRecords<X>("instances", &X::instances, SAPInstanceDescription().AllMembers()),
        RFieldRecords<X>("components", &X::components, SAPComponentDescription().AllMembers()),
    });
    return d;
}

// The third way of treating a password in these descriptions: the service supplies it here, while
// tyEndUser and tySAPSystem have no service key for theirs. In none of the three does it have a
// key for storing, so an entry read back from storage has an empty or default password until the
// service is asked again. Giving the last argument a name would start writing the password to
// storage.
const TRecordDescription<tySecuredData> &SecuredDataDescription()
{
    using X = tySecuredData;
    // typeSecureData is read and stored as "type", so the longer member name exists only in C++.
    // username and passphraseProtected use the short form and, unlike the password between them,
    // are stored with the entry.
    static const TRecordDescription<X> d(std::vector<TRecordField<X>>{
        RField<X>("id", &X::id),
        RField<X>("organization", &X::organization),
        RField<X>("vault", &X::vault),
        RField<X>("typeSecureData", "type", &X::typeSecureData, QStringLiteral("type")),
        RField<X>("description", &X::description),
        RField<X>("username", &X::username),
        // Read from the service, never stored.
        RField<X>("password", "password", &X::password, QString()),
        RField<X>("passphraseProtected", &X::passphraseProtected),
    });
    return d;
}

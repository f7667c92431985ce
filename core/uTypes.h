#pragma once
// Records shared by the programs of the suite. Plain structs, plural aliases.
#include <QString>
#include <QVector>

// One configured service instance.
struct tyTessaroItsmInstance
{
    QString Guid;
    QString DisplayName;
    bool SaaS = false;
    QString Instance; // instance name (SaaS) or host[:port] (self-hosted)
    QString ClientID;
    QString ClientSecret;
    QString Username;
    QString Password;
    QString Version;
};
using tyTessaroItsmInstances = QVector<tyTessaroItsmInstance>;

// The OAuth2 token as cached.
struct tyToken
{
    bool Success = false;
    QString access_token;
    int expires_in = 0;
    QString refresh_token;
    QString scope;
    QString token_type;
    double ValidFrom = 0; // day counts since 30 December 1899
    double ValidTo = 0;
    QString ErrorDescription;
    int ErrorCode = 0;
    QString ErrorUri;
};

// Records and road pieces of the service side.
#include "core/uRestRoad.h"

#pragma once
// Stand-in until the data module's secured-data record lands: only the account
// part the collector reads.
#include <QString>

struct tySecuredData
{
    int id = -1;
    QString description;
    QString username;
    QString password;
};

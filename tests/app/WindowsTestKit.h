#pragma once
// The workbench windows' tests: a data module switched to an instance of the
// fake service, so the windows work on a real store and real settings files.
#include "FakeService.h"
#include "TestCa.h"
#include "app/ZdkApplication.h"
#include "app/uFileDialogs.h"
#include "app/uMessages.h"
#include "core/dTessaroITSM.h"
#include "platform/KnownFolders.h"
#include "store/TDbStatement.h"
#include "tests/service/ServiceTestKit.h"

#include <QDir>
#include <QtTest>
#include <memory>

class TWindowsFixture
{
public:
    std::unique_ptr<TFakeService> FSvc;
    std::unique_ptr<TTestModule> FDm;

    // An exception box fails the test that shows it.
    static void FailOnExceptionBox()
    {
        TZdkApplication::SetExceptionBoxHook([](const QString &pText) { QFAIL(qPrintable(pText)); });
    }

    // A fresh settings folder, the fake with its token and parameters, the
    // module switched to it (instance id pInstanceId); the dialog seams emptied.
    void Start(const QByteArray &pInstanceId = "WIN01")
    {
        Stop();
        SaveDialogTakeProposals();
        MessageDlgTakeTexts();
        QDir(KnownFolders::settingsFolderPath()).removeRecursively();
        TTestCa::shared();
        FSvc = std::make_unique<TFakeService>();
        FSvc->enableTokenEndpoint({});
        nlohmann::ordered_json params = nlohmann::ordered_json::array();
        params.push_back({{"id", 0}, {"description", "zero"}, {"value", "0012"}, {"data", "secret data"}});
        params.push_back({{"id", 1},
                          {"description", "Instance id"},
                          {"value", pInstanceId.toStdString()},
                          {"lastUpdateTimestamp", "2024-01-02T03:04:05.000Z"},
                          {"lastUpdateUser", "admin"}});
        FSvc->addRoute("POST", "/api/configuration-parameters", TFakeService::jsonValue(params));
        FDm = std::make_unique<TTestModule>();
        FDm->SetInstance(FakeInstance(FSvc->port()));
        TessaroITSM = FDm.get();
    }

    void Stop()
    {
        TessaroITSM = nullptr;
        FDm.reset();
        FSvc.reset();
    }

    ~TWindowsFixture() { Stop(); }

    void Exec(const QString &pSQL)
    {
        auto c = FDm->DB_CreateCommand();
        c->SetSQL(pSQL);
        c->Execute();
    }

    qint64 Count(const QString &pSQL)
    {
        auto q = FDm->DB_CreateQuery();
        q->SetSQL(pSQL);
        q->Open();
        return q->Next() ? q->Value(0).toLongLong() : -1;
    }

    QString Text(const QString &pSQL)
    {
        auto q = FDm->DB_CreateQuery();
        q->SetSQL(pSQL);
        q->Open();
        return q->Next() ? q->Value(0).toString() : QStringLiteral("<no row>");
    }
};

// Road pieces shared by the calls: bodies and URL values.
#include "core/uRestRoad.h"

#include "core/uJsonReaders.h"
#include "core/uTools.h"

#include <QUrl>

QString UrlValue(const QString &pValue)
{
    // The encoded bytes are plain ASCII, so Latin-1 loses nothing: "é" has already become
    // "%C3%A9".
    return QString::fromLatin1(QUrl::toPercentEncoding(pValue));
}

QByteArray FormValue(const QString &pValue)
{
    // The blank is exempted here so the next step can turn it into "+". A "+" in the text is
    // already "%2B" by then, so the two stay distinct: "a b+c" gives "a+b%2Bc".
    QByteArray v = QUrl::toPercentEncoding(pValue, QByteArrayLiteral(" "));
    v.replace(' ', '+');
    return v;
}

namespace {

// {"page":P,"pageSize":N}, the page object of three of the body forms.
nlohmann::ordered_json PageObject(int pWirePage, int pPageSize)
{
    nlohmann::ordered_json page;
    page["page"] = pWirePage;
    page["pageSize"] = pPageSize;
    return page;
}

} // namespace

QByteArray PageRequestBody(int pWirePage, int pPageSize)
{
    nlohmann::ordered_json body;
    body["pageRequest"] = PageObject(pWirePage, pPageSize);
    return JsonBodyText(body);
}

QByteArray SearchBeanPageBody(int pWirePage, int pPageSize)
{
    nlohmann::ordered_json bean;
    bean["pageRequest"] = PageObject(pWirePage, pPageSize);
    nlohmann::ordered_json body;
    body["pageRequestWithSearchBean"] = bean;
    return JsonBodyText(body);
}

QByteArray BeanPageBody(int pWirePage, int pPageSize, const QString &pKindKey, int pId, const QString *pSearch)
{
    nlohmann::ordered_json body;
    body["pageRequestBean"] = PageObject(pWirePage, pPageSize);
    if (!pKindKey.isEmpty())
        body[pKindKey.toStdString()] = pId;
    // Only a null pointer leaves the member out; a pointer to an empty text still sends "search"
    // with an empty value. FlatPageBody differs and drops an empty search.
    if (pSearch)
        body["search"] = pSearch->toStdString();
    return JsonBodyText(body);
}

QByteArray FlatPageBody(int pOrganizationId, int pWirePage, int pPageSize, const QString &pSearch)
{
    nlohmann::ordered_json body;
    body["organizationId"] = pOrganizationId;
    body["page"] = pWirePage;
    body["pageSize"] = pPageSize;
    if (!pSearch.isEmpty())
        body["search"] = pSearch.toStdString();
    nlohmann::ordered_json sort;
    sort["column"] = "assignedUser";
    sort["dir"] = "ASC";
    // array() forces a one-element list, because bare braces around a single JSON value may be
    // taken as a copy of that value.
    body["sort"] = nlohmann::ordered_json::array({sort});
    return JsonBodyText(body);
}

double NowDayCount()
{
    return Now();
}

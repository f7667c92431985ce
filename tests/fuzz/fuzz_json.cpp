// The service's answers as the REST road reads them: parsed, then read
// through field tables of every reader kind (scalars, number and text lists,
// nested records, record lists), as a list, a page or one object.
#include "FuzzSupport.h"
#include "core/uJsonNested.h"
#include "core/uJsonReaders.h"
#include "core/uTools.h"
#include "platform/Exceptions.h"

namespace {

struct tyFuzzRecord
{
    int id = 0;
    bool flag = false;
    QString text;
    tyArrayInteger numbers;
    tyArrayString texts;
    tyName owner;
    tyNames names;
    tyDescriptions descriptions;
    tyNameType kind;
    tyReference reference;
    QVector<tyObject> objects;
};

const TJsonFields<tyFuzzRecord> &FuzzFields()
{
    using F = tyFuzzRecord;
    static const TJsonFields<F> f{JField("id", &F::id),
                                  JField("flag", &F::flag),
                                  JField("text", &F::text),
                                  JField("numbers", &F::numbers),
                                  JField("texts", &F::texts),
                                  JField("owner", &F::owner),
                                  JField("names", &F::names),
                                  JField("descriptions", &F::descriptions),
                                  JField("kind", &F::kind),
                                  JField("reference", &F::reference),
                                  JRecordList("objects", &F::objects, ObjectFields())};
    return f;
}

template <class R> void ReadAs(const TJson &pValue, const TJsonFields<R> &pFields)
{
    try {
        if (pValue.is_array()) {
            QVector<R> list;
            ReadList(pValue, list, pFields, false);
        } else {
            R record;
            ReadRecord(pValue, record, pFields);
        }
    } catch (const EZdkError &) {
        // a refused element is an answer the road reports; only crashes count
    }
}

void ReadEverything(const TJson &pValue)
{
    ReadAs(pValue, FuzzFields());
    ReadAs(pValue, OrganizationFields());
    ReadAs(pValue, ConfigurationParameterFields());
    QString stamp;
    ParseJSON(pValue, "lastUpdateTimestamp", stamp);
    try {
        RestTimestamp2DateTime(stamp);
    } catch (const EZdkError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t pSize)
{
    TJson value;
    if (!ParseJsonText(FuzzBytes(pData, pSize), value))
        return 0;
    ReadEverything(value);
    // A page: the totals and the content array.
    int pages = 0, elements = 0;
    ParseJSON(value, "totalNumberOfPages", pages);
    ParseJSON(value, "totalNumberOfElements", elements);
    if (value.is_object()) {
        auto content = value.find("content");
        if (content != value.end())
            ReadEverything(*content);
    }
    return 0;
}

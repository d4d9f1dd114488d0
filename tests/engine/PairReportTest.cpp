#include "report/PairReport.h"

#include <gtest/gtest.h>

#include <string>

#include "report/PairCsv.h"
#include "report/PairJson.h"
#include "report/PairText.h"

namespace pairsift {
namespace {

// A front end sees only the interface: each format's header and rows must come
// through it unchanged, appended to what is already there.
TEST(PairReport, EachFormatWritesThroughTheInterface) {
    const PairRow row{3, 10, "/b/x,y", "/t/\"z\"", "differ"};
    const PairText text;
    const PairCsv csv;
    const PairCsv csvKept(true);
    const PairJson json;
    const struct {
        const PairReport& report;
        std::string header;
        std::string pair;
    } cases[] = {
        {text, "", "3\t10\t/b/x,y\t/t/\"z\"\n"},
        {csv, "number,size,base,target\r\n", "3,10,\"/b/x,y\",\"/t/\"\"z\"\"\"\r\n"},
        {csvKept, "number,size,base,target,kept\r\n",
         "3,10,\"/b/x,y\",\"/t/\"\"z\"\"\",differ\r\n"},
        {json, "", "{\"number\":3,\"size\":10,\"base\":\"/b/x,y\",\"target\":\"/t/\\\"z\\\"\"}\n"},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        c.report.AppendHeader(out);
        EXPECT_EQ(out, "x" + c.header);
        c.report.AppendPair(out, row);
        EXPECT_EQ(out, "x" + c.header + c.pair);
    }
}

}  // namespace
}  // namespace pairsift

// Pack and read a full purchase (0200 with fields 2, 3, 4, 11, 12, 13, 22,
// 23, 35, 41, 42, 52, 55, 60, 62, 63, 64): one iteration builds every field
// from its text, the frame, and reads the frame back into fields.
#include <ISO8583.h>

#include "PurchaseFixture.h"

#include <benchmark/benchmark.h>

static void BM_PurchasePackAndRead(benchmark::State& state)
{
    const auto& values = purchaseValues();
    for (auto _ : state) {
        const FieldList fields = fieldsOf(values);
        const QByteArray frame = ISO8583::frameWithFields(QStringLiteral("0200"), fields);
        const IsoAnswer answer = ISO8583::readAnswer(frame.mid(2));
        if (!answer.ok || answer.fields.size() != 17)
            state.SkipWithError("round trip failed");
        benchmark::DoNotOptimize(answer.fields.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PurchasePackAndRead);

// The same through the text steps the drivers take (bitmap text, hex text).
static void BM_PurchasePackAndReadViaText(benchmark::State& state)
{
    const auto& values = purchaseValues();
    for (auto _ : state) {
        FieldList fields;
        for (const auto& [i, v] : values)
            if (auto f = FieldVal::createWithIndex(i, v))
                fields.push_back(std::move(*f));
        const QString text = QStringLiteral("60000700000200") + ISO8583::bitMapFromFields(fields)
            + ISO8583::hexEncode(ISO8583::dataWithFields(fields));
        const QByteArray frame = ISO8583::lenDataWithLength(quint64(text.size() / 2), 2) + ISO8583::hexDecode(text);
        const QByteArray answer = frame.mid(2);
        auto read = ISO8583::fieldsFromBitMap(ISO8583::hexEncode(answer.mid(7, 8)), answer.mid(15));
        if (!read || read->size() != 17)
            state.SkipWithError("round trip failed");
        benchmark::DoNotOptimize(read->data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PurchasePackAndReadViaText);

BENCHMARK_MAIN();

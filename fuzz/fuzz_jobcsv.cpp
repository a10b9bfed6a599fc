// Job CSV import: any bytes parse without crashing, and every accepted job carries a job number.
#include "JobCsvImport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    JobCsvImport::Parse(bytes, [](const ProductionRecord& job, const JobCsvImport::Fields&, int line, QString&) {
        if (line < 1 || job.jobNumber < 1)
            std::abort();
        return true;
    });
    return 0;
}

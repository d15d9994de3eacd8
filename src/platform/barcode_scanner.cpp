/*
 * Keeps one process-wide scanner pointer, which is never deleted here; setting null brings back
 * the scanner that does nothing.
 */
#include "platform/barcode_scanner.h"

namespace {

BarcodeScanner *&installed()
{
    static BarcodeScanner *scanner = nullptr;
    return scanner;
}

} // namespace

BarcodeScanner &BarcodeScanner::instance()
{
    static UnavailableBarcodeScanner fallback;
    return installed() ? *installed() : fallback;
}

void BarcodeScanner::setInstance(BarcodeScanner *scanner)
{
    installed() = scanner;
}

/*
 * Checks that a shared library is opened by name and its functions are fetched by symbol, with a
 * StateError when either is not found.
 */
#include "core/crypto.h"
#include "core/errors.h"
#include "core/on_demand_library.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

TEST(OnDemandLibrary, AFunctionOfALibraryTheSystemFindsIsCalledThroughItsDeclaredType)
{
    const OnDemandLibrary zlib(QStringLiteral("libz.so.1"));
    const auto version = ZELTO_ON_DEMAND_FUNCTION(zlib, zlibVersion);
    // The header's version is compared with the loaded library's, so the two must come from the
    // same zlib release.
    EXPECT_STREQ(version(), ZLIB_VERSION);
}

TEST(OnDemandLibrary, AMissingLibraryOrFunctionIsRefusedWithItsNameEachTimeItIsAskedFor)
{
    const OnDemandLibrary missing(OnDemandLibrary::besideProgram(QStringLiteral("libzelto_not_built.so")));
    // The second round asks the same object again: a failed opening must not make a later request
    // look successful.
    for (int time = 0; time < 2; ++time) {
        try {
            missing.function<void (*)()>("anything");
            FAIL() << "a missing library was opened";
        } catch (const core::StateError &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("libzelto_not_built.so"))) << error.what();
        }
    }
    const OnDemandLibrary zlib(QStringLiteral("libz.so.1"));
    EXPECT_THROW(zlib.function<void (*)()>("zelto_no_such_function"), core::StateError);
}

// The crypto library is opened on the first digest: the result is the standard one.
TEST(OnDemandLibrary, TheCryptoLibraryOpenedOnFirstUseGivesTheStandardDigest)
{
    // The digest of "abc" is a published SHA-256 example, so it does not depend on this code's own
    // output.
    EXPECT_EQ(core::crypto::sha256("abc").toHex(),
              QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

} // namespace

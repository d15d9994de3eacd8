#include "core/crypto.h"
#include "core/local_auth.h"

#include <gtest/gtest.h>

#include <barrier>
#include <thread>
#include <vector>

// PINs and passwords hashed on several threads at once, as the checks beside the window do, the
// first of them opening the crypto library while the others ask for it too.

TEST(HashingThreads, HashesMadeAtOnceOnEveryThreadAreEachSecretsOwn)
{
    constexpr int threadCount = 6;
    std::barrier start(threadCount);
    std::vector<QString> salts(threadCount);
    std::vector<QString> hashes(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            salts[size_t(t)] = LocalAuthSecurity::createSalt();
            hashes[size_t(t)] = LocalAuthSecurity::hashPasswordStrong(QStringLiteral("pin-%1").arg(t), salts[size_t(t)]);
            EXPECT_TRUE(LocalAuthSecurity::verifyPasswordStrong(hashes[size_t(t)], QStringLiteral("pin-%1").arg(t),
                                                                salts[size_t(t)]));
            EXPECT_FALSE(LocalAuthSecurity::verifyPasswordStrong(hashes[size_t(t)], QStringLiteral("pin-x"),
                                                                 salts[size_t(t)]));
        });
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < threadCount; ++t) {
        EXPECT_TRUE(LocalAuthSecurity::isStrongHash(hashes[size_t(t)]));
        for (int other = 0; other < t; ++other)
            EXPECT_NE(salts[size_t(t)], salts[size_t(other)]);
        EXPECT_EQ(LocalAuthSecurity::hashPasswordStrong(QStringLiteral("pin-%1").arg(t), salts[size_t(t)]), hashes[size_t(t)]);
    }
}

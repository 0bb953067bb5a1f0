#include "aek_file.h"
#include "lock_file.h"
#include "reference_crypto.h"
#include "security_test_support.h"
#include "test_keys.h"

#include <botan/pem.h>
#include <gmock/gmock.h>

#include <sys/stat.h>

using testing::HasSubstr;

namespace
{

class secret_files : public SECURITY_TEST
{
protected:
    std::string pem_error(const std::string& path, const char* password = nullptr)
    {
        PEM_KEY key;
        std::string message;
        const SECRET_BYTES secret = secret_of(password == nullptr ? "" : password);
        EXPECT_FALSE(load_pem_key(path, password == nullptr ? nullptr : &secret, key, message));
        return message;
    }
    static SECRET_BYTES secret_of(const std::string& text) { return {text.begin(), text.end()}; }
};

/// The private key of an appendix of RFC 6979 as SEC 1 has it.
std::string sec1_pem(const std::string& number, const BYTES& curve)
{
    SECRET_BYTES x;
    EXPECT_TRUE(parse_key_digits(number, x));
    BYTES inner = {0x02, 0x01, 0x01, 0x04, static_cast<std::uint8_t>(x.size())};
    inner.insert(inner.end(), x.begin(), x.end());
    inner.push_back(0xA0);
    inner.push_back(static_cast<std::uint8_t>(curve.size()));
    inner.insert(inner.end(), curve.begin(), curve.end());
    BYTES all = {0x30, static_cast<std::uint8_t>(inner.size())};
    all.insert(all.end(), inner.begin(), inner.end());
    return Botan::PEM_Code::encode(all, "EC PRIVATE KEY");
}

const BYTES OID_P256 = {0x06, 0x08, 0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};
const BYTES OID_P384 = {0x06, 0x05, 0x2B, 0x81, 0x04, 0x00, 0x22};

unsigned mode_of(const std::string& path)
{
    struct stat facts {
    };
    EXPECT_EQ(stat(path.c_str(), &facts), 0);
    return facts.st_mode & 0777U;
}

} // namespace

TEST_F(secret_files, signatures_are_those_of_the_appendix_of_rfc_6979)
{
    struct CASE {
        std::string number;
        BYTES curve;
        std::string signature;
    };
    const CASE cases[] = {
        {"C9AFA9D845BA75166B5C215767B1D6934E50C3DB36E89B127B8A622B120F6721", OID_P256,
         "0eafea039b20e9b42309fb1d89e213057cbf973dc0cfc8f129edddc800ef7719"
         "4861f0491e6998b9455193e34e7b0d284ddd7149a74b95b9261f13abde940954"},
        {"6B9D3DAD2E1B8C1C05B19875B6659F4DE23C3B667BF297BA9AA47740787137D896D5724E4C70A825F872C9EA60D2EDF5",
         OID_P384,
         "94edbb92a5ecb8aad4736e56c691916b3f88140666ce9fa73d64c4ea95ad133c81a648152e44acf96e36dd1e80fabe46"
         "99ef4aeb15f178cea1fe40db2603138f130e740a19624526203b6351d0a3a94fa329c145786e679e7b82c71a38628ac8"},
    };
    const std::string text = "sample";
    const auto hash = reference_digest("SHA384", BYTES(text.begin(), text.end()));
    SHA384_DIGEST digest;
    std::copy(hash.begin(), hash.end(), digest.begin());
    for (const CASE& one : cases) {
        write_file(m_directory / "key.pem", sec1_pem(one.number, one.curve));
        PEM_KEY key;
        std::string message;
        ASSERT_TRUE(load_pem_key(m_directory / "key.pem", nullptr, key, message)) << message;
        std::vector<std::uint8_t> signature;
        ASSERT_TRUE(key.signer->sign(digest, signature, message)) << message;
        EXPECT_EQ(hexadecimal_text(signature), one.signature);
    }
}

TEST_F(secret_files, private_keys_of_every_common_form_are_read)
{
    const std::string path = m_directory / "key.pem";
    PEM_KEY key;
    std::string message;
    const SECRET_BYTES password = secret_of("correct horse");
    make_private_pem(path, "P-384", "correct horse");
    EXPECT_TRUE(load_pem_key(path, &password, key, message)) << message;
    EXPECT_EQ(key.public_key.curve, ECDSA_CURVE::P384);
    // With parameters in front, as the program writes a new key of the older form.
    run_openssl("ecparam -name prime256v1 -genkey -out '" + path + "'");
    EXPECT_TRUE(load_pem_key(path, nullptr, key, message)) << message;
    EXPECT_NE(key.signer, nullptr);
    const ECDSA_PUBLIC_KEY public_half = key.public_key;
    make_public_pem(path, m_directory / "public.pem");
    EXPECT_TRUE(load_pem_key(m_directory / "public.pem", nullptr, key, message)) << message;
    EXPECT_EQ(key.signer, nullptr);
    EXPECT_EQ(key.public_key, public_half);
}

TEST_F(secret_files, pem_files_of_other_kinds_are_refused_with_what_they_are)
{
    const std::string path = m_directory / "key.pem";
    EXPECT_THAT(pem_error(m_directory / "missing.pem"), HasSubstr("missing.pem"));
    run_openssl("genrsa -out '" + path + "' 2048");
    EXPECT_EQ(pem_error(path),
              path + " holds a key of the kind RSA that is not an EC private key with the curve "
                     "P-256 or P-384; name another PEM file.");
    run_openssl("genrsa -traditional -out '" + path + "' 2048");
    EXPECT_EQ(pem_error(path),
              path +
                  " holds an RSA key; name a PEM file with an EC private key with the curve P-256 or P-384.");
    make_private_pem(path, "P-521");
    EXPECT_THAT(pem_error(path), HasSubstr("that is not an EC private key with the curve P-256 or P-384"));
    make_private_pem(path, "P-256");
    run_openssl("req -x509 -new -key '" + path + "' -subj /CN=test -out '" + (m_directory / "cert.pem") +
                "'");
    EXPECT_EQ(pem_error(m_directory / "cert.pem"),
              (m_directory / "cert.pem") +
                  " holds a certificate and no private key; name a PEM file with an EC private "
                  "key with the curve P-256 or P-384.");
    const std::string good = read_text_file(path);
    write_file(path, good.substr(0, good.size() / 2));
    EXPECT_EQ(pem_error(path),
              path + " is no PEM file; name one with an EC private key with the curve P-256 or P-384.");
    write_file(path, std::string("-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"));
    EXPECT_EQ(pem_error(path), path + " is damaged: its key cannot be read; name another PEM file.");
    write_file(path, std::string(1024 * 1024 + 1, 'x'));
    EXPECT_EQ(pem_error(path),
              path + " is larger than 1048576 bytes, the limit of a PEM file; name another file.");
    EXPECT_THAT(pem_error(m_directory.path()), HasSubstr("directory"));
}

TEST_F(secret_files, a_password_must_be_there_and_open_the_key)
{
    const std::string path = m_directory / "key.pem";
    make_private_pem(path, "P-256", "correct horse");
    EXPECT_EQ(pem_error(path),
              path + " holds a private key under a password, and no password file is named; name "
                     "a file with the password in its first line.");
    EXPECT_EQ(pem_error(path, "wrong horse"),
              path + " holds a private key that the password does not open; correct the password.");
    SECRET_BYTES password;
    std::string message;
    write_file(m_directory / "password", std::string("correct horse\r\nsecond line\n"));
    ASSERT_TRUE(read_password_file(m_directory / "password", password, message)) << message;
    EXPECT_EQ(password, secret_of("correct horse"));
    write_file(m_directory / "password", std::string("\n"));
    EXPECT_FALSE(read_password_file(m_directory / "password", password, message));
    EXPECT_EQ(message, (m_directory / "password") + " has no password in its first line; write it there.");
    write_file(m_directory / "password", std::string(5000, 'x'));
    EXPECT_FALSE(read_password_file(m_directory / "password", password, message));
    EXPECT_THAT(message, HasSubstr("the limit of a password file"));
}

TEST_F(secret_files, an_aes_key_file_gives_its_key_back_with_and_without_password)
{
    const BYTES counted = counted_key(32);
    const SECRET_BYTES key(counted.begin(), counted.end());
    const SECRET_BYTES password = secret_of("correct horse");
    std::string message;
    ASSERT_TRUE(write_aek_file(m_directory / "open.aek", key, nullptr, message)) << message;
    ASSERT_TRUE(write_aek_file(m_directory / "closed.aek", key, &password, message)) << message;
    EXPECT_EQ(mode_of(m_directory / "open.aek"), 0600U);
    EXPECT_EQ(mode_of(m_directory / "closed.aek"), 0600U);
    SECRET_BYTES read;
    EXPECT_TRUE(read_aek_file(m_directory / "open.aek", nullptr, read, message)) << message;
    EXPECT_EQ(read, key);
    read.clear();
    EXPECT_TRUE(read_aek_file(m_directory / "closed.aek", &password, read, message)) << message;
    EXPECT_EQ(read, key);

    const BYTES closed = read_file(m_directory / "closed.aek");
    EXPECT_EQ(std::search(closed.begin(), closed.end(), counted.begin(), counted.begin() + 4), closed.end());
    const SECRET_BYTES wrong = secret_of("wrong horse");
    EXPECT_FALSE(read_aek_file(m_directory / "closed.aek", &wrong, read, message));
    EXPECT_EQ(message, (m_directory / "closed.aek") +
                           " holds a key that the password does not open; correct the password.");
    EXPECT_FALSE(read_aek_file(m_directory / "closed.aek", nullptr, read, message));
    EXPECT_THAT(message, HasSubstr("holds a key under a password, and no password file is named"));
    EXPECT_FALSE(write_aek_file(m_directory / "open.aek", key, nullptr, message));
    EXPECT_EQ(message, (m_directory / "open.aek") +
                           " is there already; a key file is never overwritten, so choose another name.");
}

TEST_F(secret_files, damaged_aes_key_files_are_refused)
{
    const SECRET_BYTES key(32, 0x5A);
    const SECRET_BYTES password = secret_of("p");
    std::string message;
    ASSERT_TRUE(write_aek_file(m_directory / "open.aek", key, nullptr, message));
    ASSERT_TRUE(write_aek_file(m_directory / "closed.aek", key, &password, message));
    for (const char* name : {"open.aek", "closed.aek"})
        for_each_mutation(read_file(m_directory / name), 200, [&](const BYTES& bad) {
            write_file(m_directory / "bad.aek", bad);
            SECRET_BYTES read;
            std::string reason;
            EXPECT_FALSE(read_aek_file(m_directory / "bad.aek", &password, read, reason));
            EXPECT_THAT(reason, HasSubstr("bad.aek"));
            EXPECT_TRUE(read.empty());
        });
    // Costs that would take the reader's memory, under a checksum that fits.
    BYTES costly = read_file(m_directory / "closed.aek");
    costly[11] = 40;
    put_number(costly, costly.size() - 4, 4, reference_crc32(std::span(costly).first(costly.size() - 4)));
    write_file(m_directory / "bad.aek", costly);
    SECRET_BYTES read;
    EXPECT_FALSE(read_aek_file(m_directory / "bad.aek", &password, read, message));
    EXPECT_THAT(message, HasSubstr("its header does not fit"));
}

TEST_F(secret_files, a_lock_file_encrypts_like_the_key_and_does_not_hold_it)
{
    std::mt19937 random(1);
    const std::string path = add_file("top.sof", small_content(random_bytes(random, 1000)));
    const BYTES key = counted_key(32);
    const auto encryption = encryption_with(key);
    std::string message;
    const std::string lock_path = m_directory / "board.elk";
    ASSERT_TRUE(write_lock_file(lock_path, {"CA3M050", true, encryption->key}, message)) << message;
    EXPECT_EQ(mode_of(lock_path), 0600U);
    const BYTES bytes = read_file(lock_path);
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), key.begin(), key.begin() + 4), bytes.end());

    ENCRYPTION_LOCK lock;
    ASSERT_TRUE(read_lock_file(lock_path, lock, message)) << message;
    EXPECT_EQ(lock.device, "CA3M050");
    EXPECT_TRUE(lock.non_volatile);
    const auto by_lock = std::make_shared<STREAM_ENCRYPTION>(*encryption);
    by_lock->key = lock.key;
    EXPECT_EQ(build({{.path = path, .encryption = by_lock}}),
              build({{.path = path, .encryption = encryption}}));

    for_each_mutation(bytes, 200, [&](const BYTES& bad) {
        write_file(m_directory / "bad.elk", bad);
        std::string reason;
        EXPECT_FALSE(read_lock_file(m_directory / "bad.elk", lock, reason));
        EXPECT_THAT(reason, HasSubstr("bad.elk"));
    });
    EXPECT_FALSE(write_lock_file(lock_path, lock, message));
    EXPECT_THAT(message, HasSubstr("is there already"));
}

TEST_F(secret_files, a_short_key_makes_streams_of_its_own_length)
{
    const auto encryption = encryption_with(counted_key(16));
    EXPECT_EQ(encryption->key->bits(), 128U);
    std::string message;
    ASSERT_TRUE(write_lock_file(m_directory / "short.elk", {"CA3M050", false, encryption->key}, message));
    ENCRYPTION_LOCK lock;
    ASSERT_TRUE(read_lock_file(m_directory / "short.elk", lock, message)) << message;
    EXPECT_EQ(lock.key->bits(), 128U);
    EXPECT_EQ(lock.key->cipher_key(), encryption->key->cipher_key());
}

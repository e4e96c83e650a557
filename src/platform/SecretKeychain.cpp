// libsecret (through gio) uses "signals" as an identifier, so it comes before any Qt header.
#include <libsecret/secret.h>

#include "platform/SecretKeychain.h"

namespace pelko::SecretKeychain {
namespace {

// One static schema serves all the calls here. The entry with a null name ends the attribute list.
const SecretSchema *schema()
{
    // Not tied to the schema name, so items stored by other tools with the same
    // attributes (secret-tool store service … account …) are found too.
    static const SecretSchema generic = {
        "org.brindlecap.Pelko.Generic",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &generic;
}

// Takes ownership of the error: the message is copied before the error is freed, so a caller must
// not use it afterwards. A null error gives the default Outcome, which is a success.
Outcome outcomeOf(GError *error)
{
    if (!error)
        return {};
    Outcome outcome{false, QString::fromUtf8(error->message)};
    g_error_free(error);
    return outcome;
}

} // namespace

// A failed call and a missing item both give nullopt, while an item whose secret is empty gives a
// present but empty array.
std::optional<QByteArray> lookup(const QString &service, const QString &account)
{
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    GError *error = nullptr;
    // The attributes are name and value pairs ended by a null name. The values are plain pointers
    // into the two byte arrays, which therefore have to live through the call.
    SecretValue *value = secret_password_lookup_binary_sync(schema(), nullptr, &error, "service",
                                                            serviceText.constData(), "account",
                                                            accountText.constData(), nullptr);
    if (error)
        g_error_free(error);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar *bytes = secret_value_get(value, &length);
    // The explicit length keeps zero bytes inside a secret. The copy comes before the unref
    // because the bytes belong to the value.
    QByteArray secret(bytes, static_cast<qsizetype>(length));
    secret_value_unref(value);
    return secret;
}

QHash<QString, QByteArray> lookupAll(const QString &service)
{
    QHash<QString, QByteArray> secrets;
    QByteArray serviceText = service.toUtf8();
    // The table has no free functions: it borrows the literal and the buffer of serviceText, which
    // must stay unchanged until the table is released.
    GHashTable *attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char *>("service"), serviceText.data());
    GError *error = nullptr;
    // Without SECRET_SEARCH_ALL only one match would come back, and without
    // SECRET_SEARCH_LOAD_SECRETS the items would arrive without their values. SECRET_SEARCH_UNLOCK
    // may make the keyring prompt.
    const auto flags = SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
    // A failed search leaves the list null, so the loop is skipped and the caller gets an empty
    // hash.
    GList *items = secret_service_search_sync(nullptr, schema(), attributes, flags, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error)
        g_error_free(error);
    for (GList *entry = items; entry; entry = entry->next) {
        SecretItem *item = SECRET_ITEM(entry->data);
        GHashTable *itemAttributes = secret_item_get_attributes(item);
        const auto *account = static_cast<const char *>(g_hash_table_lookup(itemAttributes, "account"));
        // Null for an item that stayed locked: it reads as absent, as lookup() reads it.
        SecretValue *value = secret_item_get_secret(item);
        // The contains() test keeps the first item: if "a" comes with secret 1 and then with
        // secret 2, the result holds 1.
        if (account && value && !secrets.contains(QString::fromUtf8(account))) {
            gsize length = 0;
            const gchar *bytes = secret_value_get(value, &length);
            secrets.insert(QString::fromUtf8(account), QByteArray(bytes, static_cast<qsizetype>(length)));
        }
        if (value)
            secret_value_unref(value);
        // Released after the last use of account, which points into this table.
        g_hash_table_unref(itemAttributes);
    }
    // Frees the list and drops its reference to each item.
    g_list_free_full(items, g_object_unref);
    return secrets;
}

// The label is what a keyring manager shows, such as "mail: anna" for service "mail" and account
// "anna". Look-ups go by the two attributes, not by the label.
Outcome store(const QString &service, const QString &account, const QByteArray &secret)
{
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    const QByteArray label = (service + QStringLiteral(": ") + account).toUtf8();
    SecretValue *value = secret_value_new(secret.constData(), secret.size(), "text/plain");
    GError *error = nullptr;
    const gboolean stored = secret_password_store_binary_sync(
        schema(), SECRET_COLLECTION_DEFAULT, label.constData(), value, nullptr, &error, "service",
        serviceText.constData(), "account", accountText.constData(), nullptr);
    secret_value_unref(value);
    // outcomeOf() takes a null error as success, so a refusal without an error has to be caught
    // first.
    if (!stored && !error)
        return {false, QStringLiteral("the Secret Service did not store the item")};
    return outcomeOf(error);
}

// Unlocked items that match both attributes are all removed, not just the first.
Outcome clear(const QString &service, const QString &account)
{
    const QByteArray serviceText = service.toUtf8();
    const QByteArray accountText = account.toUtf8();
    GError *error = nullptr;
    // FALSE without an error only means there was nothing to remove.
    secret_password_clear_sync(schema(), nullptr, &error, "service", serviceText.constData(), "account",
                               accountText.constData(), nullptr);
    return outcomeOf(error);
}

} // namespace pelko::SecretKeychain

/*
 * Maps a library file into memory and walks its ELF section headers to collect names from the
 * dynamic and dynamic symbol tables. Each of those tables names its string table through sh_link,
 * and entries hold offsets into that. Structures and strings are fetched through Bytes, which
 * checks their range against the file size first, so a truncated or corrupt file gives a failed
 * read instead of an access outside the mapping.
 */
#include "SharedObjectFile.h"

#include <QFile>

#include <elf.h>

#include <cstring>

namespace pelko {
namespace {

// The bytes of the mapped file, read only within its bounds.
struct Bytes {
    const uchar *data;
    qint64 size;

    template <typename T>
    bool get(quint64 offset, T &out) const
    {
        // Compares by subtraction because offset + sizeof(T) could wrap. With size 100 and offset
        // 90, 10 bytes remain, so a 16-byte entry is refused.
        if (offset > quint64(size) || quint64(size) - offset < sizeof(T))
            return false;
        // Copied out because a file offset need not be aligned for T.
        std::memcpy(&out, data + offset, sizeof(T));
        return true;
    }
    // A NUL-terminated string at `offset` of a string table of `tableSize` bytes at `table`.
    std::optional<QString> string(quint64 table, quint64 tableSize, quint64 offset) const
    {
        if (table > quint64(size) || tableSize > quint64(size) - table || offset >= tableSize)
            return std::nullopt;
        const char *begin = reinterpret_cast<const char *>(data + table + offset);
        // The search stops at the table's end, so an unterminated last name cannot run on into the
        // next section.
        const void *end = std::memchr(begin, '\0', size_t(tableSize - offset));
        if (!end)
            return std::nullopt;
        return QString::fromLatin1(begin, static_cast<const char *>(end) - begin);
    }
};

} // namespace

std::optional<SharedObjectFile> SharedObjectFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < qint64(sizeof(Elf64_Ehdr)))
        return std::nullopt;
    const uchar *mapped = file.map(0, file.size());
    if (!mapped)
        return std::nullopt;
    // The mapping lasts only as long as `file`, so the result holds copied strings and no pointers
    // into it.
    const Bytes in{mapped, file.size()};
    Elf64_Ehdr header;
    if (!in.get(0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_shentsize != sizeof(Elf64_Shdr))
        return std::nullopt;
    auto section = [&](quint32 index, Elf64_Shdr &out) {
        return index < header.e_shnum && in.get(header.e_shoff + quint64(index) * sizeof(Elf64_Shdr), out);
    };

    SharedObjectFile result;
    bool sawDynamic = false;
    bool sawSymbols = false;
    for (quint32 i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr table;
        Elf64_Shdr strings;
        if (!section(i, table) || (table.sh_type != SHT_DYNAMIC && table.sh_type != SHT_DYNSYM) || !section(table.sh_link, strings))
            continue;
        if (table.sh_type == SHT_DYNAMIC) {
            sawDynamic = true;
            for (quint64 at = 0; at + sizeof(Elf64_Dyn) <= table.sh_size; at += sizeof(Elf64_Dyn)) {
                Elf64_Dyn entry;
                if (!in.get(table.sh_offset + at, entry) || entry.d_tag == DT_NULL)
                    break;
                if (entry.d_tag != DT_NEEDED && entry.d_tag != DT_SONAME)
                    continue;
                // An unreadable name here fails the whole read, while an unreadable function name
                // below is only skipped.
                const std::optional<QString> name = in.string(strings.sh_offset, strings.sh_size, entry.d_un.d_val);
                if (!name)
                    return std::nullopt;
                if (entry.d_tag == DT_NEEDED)
                    result.needed.append(*name);
                else
                    result.soname = *name;
            }
        } else {
            sawSymbols = true;
            // Entry 0 is the reserved null symbol. With 24-byte entries, a 72-byte table yields
            // those at 24 and 48.
            for (quint64 at = sizeof(Elf64_Sym); at + sizeof(Elf64_Sym) <= table.sh_size; at += sizeof(Elf64_Sym)) {
                Elf64_Sym symbol;
                if (!in.get(table.sh_offset + at, symbol))
                    return std::nullopt;
                const unsigned binding = ELF64_ST_BIND(symbol.st_info);
                if (ELF64_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF
                    || (binding != STB_GLOBAL && binding != STB_WEAK))
                    continue;
                if (const std::optional<QString> name = in.string(strings.sh_offset, strings.sh_size, symbol.st_name))
                    result.functions.insert(*name);
            }
        }
    }
    // Flags, since a library may have both tables and still need or export nothing.
    if (!sawDynamic || !sawSymbols)
        return std::nullopt;
    return result;
}

} // namespace pelko

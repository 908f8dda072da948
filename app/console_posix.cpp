/*
 * Writes text as UTF-8 to standard output or standard error, flushing after each write so it
 * appears at once.
 */
#include "app/console.h"

#include <cstdio>

namespace
{

void write(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void writeOut(const QString& text)
{
    write(stdout, text);
}

void writeErr(const QString& text)
{
    write(stderr, text);
}

/*
 * Opens a shared library through dlopen on the first symbol lookup and turns loader failures into
 * core::StateError.
 */
#include "core/on_demand_library.h"

#include "core/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

OnDemandLibrary::OnDemandLibrary(QString name)
    : m_name(std::move(name))
{
}

QString OnDemandLibrary::besideProgram(const QString &fileName)
{
    // dladdr reports the file that contains this very function, which gives the folder; without an
    // answer the bare name is returned.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&OnDemandLibrary::besideProgram), &info) == 0 || !info.dli_fname)
        return fileName;
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir().filePath(fileName);
}

void *OnDemandLibrary::address(const char *symbol) const
{
    // Runs once even across threads; a failed open is kept with its message, not retried.
    std::call_once(m_opened, [this] {
        m_handle = dlopen(QFile::encodeName(m_name).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            m_error = QString::fromLocal8Bit(dlerror());
    });
    if (!m_handle)
        throw core::StateError(QStringLiteral("%1 could not be loaded: %2").arg(m_name, m_error));
    void *found = dlsym(m_handle, symbol);
    if (!found)
        throw core::StateError(QStringLiteral("%1 has no %2").arg(m_name, QString::fromLatin1(symbol)));
    return found;
}

#ifndef HARDEL_TESTS_THREADMANAGER_H
#define HARDEL_TESTS_THREADMANAGER_H

// The calling thread's backend manager of type T (LinuxManager, FakeManager, ...), for tests
// that steer or inspect the backend behind the frontend they test.

#include <Hardel/private/devicemanager_p.h>

template<class T>
T *threadManager()
{
    const QList<QObject *> managers = Hardel::DeviceManagerPrivate::instance()->managerList();
    for (QObject *manager : managers) {
        if (T *typed = qobject_cast<T *>(manager)) {
            return typed;
        }
    }
    return nullptr;
}

#endif

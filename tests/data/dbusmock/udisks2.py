'''A small UDisks2 for Hardel's tests, loaded as a python-dbusmock template.

Parameters (JSON): {"blocks": {"<kernel name>": "<drive object path or />", ...}}. Every block
answers org.freedesktop.UDisks2.Filesystem Mount and Unmount and the "Drive" property of
org.freedesktop.UDisks2.Block; every named drive answers org.freedesktop.UDisks2.Drive Eject.

The test steers the answers through org.brunto.HardelTest.UDisks2 on /org/brunto/HardelTest:
  SetAnswer(path, method, hold, error_name, message)  error_name "" answers success; with hold
                                                      the call waits until Release()
  Release()                  answers every held call, in arrival order
  Held() -> u                calls waiting for Release()
  Calls(path, method) -> u   calls received so far
  Reset()                    success for everything, nothing held, no calls counted
'''

import dbus
import dbus.service

BUS_NAME = 'org.freedesktop.UDisks2'
MAIN_OBJ = '/org/freedesktop/UDisks2/Manager'
MAIN_IFACE = 'org.freedesktop.UDisks2.Manager'
SYSTEM_BUS = True

BLOCK_PREFIX = '/org/freedesktop/UDisks2/block_devices/'
BLOCK_IFACE = 'org.freedesktop.UDisks2.Block'
FS_IFACE = 'org.freedesktop.UDisks2.Filesystem'
DRIVE_IFACE = 'org.freedesktop.UDisks2.Drive'
CONTROL_PATH = '/org/brunto/HardelTest'
CONTROL_IFACE = 'org.brunto.HardelTest.UDisks2'


class Plain(dbus.service.Object):
    '''An object of fixed methods; python-dbusmock looks its dynamic ones up on every object first.'''
    methods = {}
    interface = ''


class State:
    def __init__(self):
        self.answers = {}   # (path, method) -> (hold, error_name, message)
        self.held = []      # (ok, err, error_name, message, result)
        self.calls = {}     # (path, method) -> count

    def answer(self, path, method, ok, err, result):
        self.calls[(path, method)] = self.calls.get((path, method), 0) + 1
        hold, error_name, message = self.answers.get((path, method), (False, '', ''))
        if hold:
            self.held.append((ok, err, error_name, message, result))
        else:
            self.reply(ok, err, error_name, message, result)

    @staticmethod
    def reply(ok, err, error_name, message, result):
        if error_name:
            err(dbus.exceptions.DBusException(message, name=error_name))
        elif result is None:
            ok()
        else:
            ok(result)


class Block(Plain):
    def __init__(self, connection, state, name, drive):
        self.path = BLOCK_PREFIX + name
        super().__init__(connection, self.path)
        self.state = state
        self.name = name
        self.drive = drive

    @dbus.service.method(FS_IFACE, in_signature='a{sv}', out_signature='s', async_callbacks=('ok', 'err'))
    def Mount(self, _options, ok, err):
        self.state.answer(self.path, 'Mount', ok, err, dbus.String('/media/hardel/' + self.name))

    @dbus.service.method(FS_IFACE, in_signature='a{sv}', out_signature='', async_callbacks=('ok', 'err'))
    def Unmount(self, _options, ok, err):
        self.state.answer(self.path, 'Unmount', ok, err, None)

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature='ss', out_signature='v')
    def Get(self, interface, name):
        if interface == BLOCK_IFACE and name == 'Drive':
            return dbus.ObjectPath(self.drive)
        if interface == BLOCK_IFACE and name == 'Device':
            return dbus.ByteArray(('/dev/' + self.name + '\0').encode())
        raise dbus.exceptions.DBusException('no property ' + name, name='org.freedesktop.DBus.Error.InvalidArgs')


class Drive(Plain):
    def __init__(self, connection, state, path):
        super().__init__(connection, path)
        self.path = path
        self.state = state

    @dbus.service.method(DRIVE_IFACE, in_signature='a{sv}', out_signature='', async_callbacks=('ok', 'err'))
    def Eject(self, _options, ok, err):
        self.state.answer(self.path, 'Eject', ok, err, None)


class Control(Plain):
    def __init__(self, connection, state):
        super().__init__(connection, CONTROL_PATH)
        self.state = state

    @dbus.service.method(CONTROL_IFACE, in_signature='ssbss', out_signature='')
    def SetAnswer(self, path, method, hold, error_name, message):
        self.state.answers[(str(path), str(method))] = (bool(hold), str(error_name), str(message))

    @dbus.service.method(CONTROL_IFACE, in_signature='', out_signature='')
    def Release(self):
        held, self.state.held = self.state.held, []
        for call in held:
            State.reply(*call)

    @dbus.service.method(CONTROL_IFACE, in_signature='', out_signature='')
    def Reset(self):
        self.state.__init__()

    @dbus.service.method(CONTROL_IFACE, in_signature='', out_signature='u')
    def Held(self):
        return dbus.UInt32(len(self.state.held))

    @dbus.service.method(CONTROL_IFACE, in_signature='ss', out_signature='u')
    def Calls(self, path, method):
        return dbus.UInt32(self.state.calls.get((str(path), str(method)), 0))


def load(mock, parameters):
    state = State()
    connection = mock.connection
    objects = [Control(connection, state)]
    drives = set()
    for name, drive in parameters.get('blocks', {}).items():
        objects.append(Block(connection, state, name, drive))
        if drive != '/' and drive not in drives:
            drives.add(drive)
            objects.append(Drive(connection, state, drive))
    # Kept with the mock, so that they live as long as the service.
    mock.hardel_objects = objects

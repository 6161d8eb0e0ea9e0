'''NetworkManager as the Tarvo tests need it

The manager's State, PrimaryConnection and PrimaryConnectionType; profiles of any type with
their settings; activation that takes a while, fails or never finishes; deactivation of one
connection. Controlled through the mock interface of /org/freedesktop:

  AddProfile(id, type)    a profile; type "bluetooth" is a Bluetooth dial-up (dun) profile,
                          "bluetooth-panu" a Bluetooth network one
  SetOnline(type)         on line through a connection of that type ("" is off line)
  SetActivation(mode, ms) how the next activations go: "succeed", "fail" or "never",
                          deciding after ms milliseconds
  Freeze(seconds)         the manager stops answering for that long
  SetState(state)         the manager's State alone, for example 60 (a network without the
                          internet) or 50 (local only)
  AddOddProfile(id, form, seconds)
                          a gsm profile whose GetSettings answers after that many seconds,
                          in the form "a{sv}" (the connection settings alone: a wrong
                          signature) or "a{sa{sv}}" (right)
'''

import time

import dbus
from gi.repository import GLib

import dbusmock
from dbusmock import MOCK_IFACE

BUS_NAME = 'org.freedesktop.NetworkManager'
MAIN_OBJ = '/org/freedesktop'
MAIN_IFACE = 'org.freedesktop.NetworkManager.Mock'
SYSTEM_BUS = True
IS_OBJECT_MANAGER = False

MANAGER_OBJ = '/org/freedesktop/NetworkManager'
MANAGER_IFACE = 'org.freedesktop.NetworkManager'
SETTINGS_OBJ = '/org/freedesktop/NetworkManager/Settings'
SETTINGS_IFACE = 'org.freedesktop.NetworkManager.Settings'
PROFILE_IFACE = 'org.freedesktop.NetworkManager.Settings.Connection'
ACTIVE_IFACE = 'org.freedesktop.NetworkManager.Connection.Active'

STATE_DISCONNECTED = 20
STATE_CONNECTED_GLOBAL = 70
ACTIVATING = 1
ACTIVATED = 2
DEACTIVATED = 4

activation = {'mode': 'succeed', 'delay': 0}
counter = {'profile': 0, 'active': 0}


def load(mock, _parameters):
    mock.AddObject(MANAGER_OBJ, MANAGER_IFACE, {
        'State': dbus.UInt32(STATE_DISCONNECTED),
        'PrimaryConnection': dbus.ObjectPath('/'),
        'PrimaryConnectionType': dbus.String(''),
        'ActiveConnections': dbus.Array([], signature='o'),
        'Devices': dbus.Array([], signature='o'),
        'Version': dbus.String('1.42.4'),
    }, [
        ('ActivateConnection', 'ooo', 'o', 'ret = self.activate(args[0])'),
        ('DeactivateConnection', 'o', '', 'self.deactivate(args[0])'),
        ('GetDevices', '', 'ao', 'ret = dbus.Array([], signature="o")'),
    ])
    manager = dbusmock.get_object(MANAGER_OBJ)
    manager.activate = activate
    manager.deactivate = deactivate
    mock.AddObject(SETTINGS_OBJ, SETTINGS_IFACE, {
        'Connections': dbus.Array([], signature='o'),
    }, [
        ('ListConnections', '', 'ao', f"ret = self.Get('{SETTINGS_IFACE}', 'Connections')"),
    ])


def set_manager(props):
    manager = dbusmock.get_object(MANAGER_OBJ)
    for name, value in props.items():
        manager.Set(MANAGER_IFACE, name, value)
    manager.EmitSignal('org.freedesktop.DBus.Properties', 'PropertiesChanged', 'sa{sv}as',
                       [MANAGER_IFACE, props, []])


def set_online(kind, primary='/'):
    if kind:
        set_manager({'State': dbus.UInt32(STATE_CONNECTED_GLOBAL),
                     'PrimaryConnection': dbus.ObjectPath(primary),
                     'PrimaryConnectionType': dbus.String(kind)})
    else:
        set_manager({'State': dbus.UInt32(STATE_DISCONNECTED),
                     'PrimaryConnection': dbus.ObjectPath('/'),
                     'PrimaryConnectionType': dbus.String('')})


def active_list():
    return dbusmock.get_object(MANAGER_OBJ).Get(MANAGER_IFACE, 'ActiveConnections')


def set_active_state(path, state):
    obj = dbusmock.get_object(path)
    obj.Set(ACTIVE_IFACE, 'State', dbus.UInt32(state))
    obj.EmitSignal(ACTIVE_IFACE, 'StateChanged', 'uu', [dbus.UInt32(state), dbus.UInt32(0)])


def remove_active(path):
    remaining = dbus.Array([p for p in active_list() if str(p) != str(path)], signature='o')
    set_manager({'ActiveConnections': remaining})
    main = dbusmock.get_object(MAIN_OBJ)
    main.RemoveObject(path)
    primary = dbusmock.get_object(MANAGER_OBJ).Get(MANAGER_IFACE, 'PrimaryConnection')
    if str(primary) == str(path):
        set_online('')


def activate(profile):
    profile = str(profile)
    try:
        settings = dbusmock.get_object(profile).settings
    except KeyError:
        raise dbus.exceptions.DBusException(
            f'{profile} is not a connection profile',
            name='org.freedesktop.NetworkManager.UnknownConnection')
    counter['active'] += 1
    path = f'/org/freedesktop/NetworkManager/ActiveConnection/{counter["active"]}'
    kind = str(settings['connection']['type'])
    main = dbusmock.get_object(MAIN_OBJ)
    main.AddObject(path, ACTIVE_IFACE, {
        'Connection': dbus.ObjectPath(profile),
        'Id': settings['connection']['id'],
        'Type': dbus.String(kind),
        'State': dbus.UInt32(ACTIVATING),
        'Devices': dbus.Array([], signature='o'),
    }, [])
    set_manager({'ActiveConnections': dbus.Array(list(active_list()) + [dbus.ObjectPath(path)],
                                                 signature='o')})
    mode = activation['mode']

    def decide():
        if mode == 'succeed':
            set_active_state(path, ACTIVATED)
            set_online(kind, path)
        elif mode == 'fail':
            set_active_state(path, DEACTIVATED)
            remove_active(path)
        return False

    if mode != 'never':
        GLib.timeout_add(activation['delay'], decide)
    return dbus.ObjectPath(path)


def deactivate(path):
    if str(path) not in [str(p) for p in active_list()]:
        raise dbus.exceptions.DBusException(
            f'{path} is not active', name='org.freedesktop.NetworkManager.ConnectionNotActive')
    set_active_state(str(path), DEACTIVATED)
    remove_active(str(path))


@dbus.service.method(MOCK_IFACE, in_signature='ss', out_signature='o')
def AddProfile(self, profile_id, kind):
    counter['profile'] += 1
    path = f'{SETTINGS_OBJ}/{counter["profile"]}'
    settings = {'connection': {'id': dbus.String(profile_id), 'type': dbus.String(kind),
                               'uuid': dbus.String(f'00000000-0000-0000-0000-{counter["profile"]:012d}')}}
    if kind == 'bluetooth':
        settings['bluetooth'] = {'type': dbus.String('dun')}
    elif kind == 'bluetooth-panu':
        settings['connection']['type'] = dbus.String('bluetooth')
        settings['bluetooth'] = {'type': dbus.String('panu')}
    self.AddObject(path, PROFILE_IFACE, {}, [
        ('GetSettings', '', 'a{sa{sv}}', 'ret = self.settings'),
    ])
    dbusmock.get_object(path).settings = settings
    settings_obj = dbusmock.get_object(SETTINGS_OBJ)
    connections = settings_obj.Get(SETTINGS_IFACE, 'Connections')
    settings_obj.Set(SETTINGS_IFACE, 'Connections',
                     dbus.Array(list(connections) + [dbus.ObjectPath(path)], signature='o'))
    return dbus.ObjectPath(path)


@dbus.service.method(MOCK_IFACE, in_signature='s', out_signature='')
def SetOnline(_self, kind):
    set_online(kind, '/org/freedesktop/NetworkManager/ActiveConnection/0' if kind else '/')


@dbus.service.method(MOCK_IFACE, in_signature='su', out_signature='')
def SetActivation(_self, mode, delay_ms):
    if mode not in ('succeed', 'fail', 'never'):
        raise dbus.exceptions.DBusException(f'unknown activation mode {mode}')
    activation['mode'] = mode
    activation['delay'] = int(delay_ms)


@dbus.service.method(MOCK_IFACE, in_signature='d', out_signature='')
def Freeze(_self, seconds):
    time.sleep(seconds)


@dbus.service.method(MOCK_IFACE, in_signature='u', out_signature='')
def SetState(_self, state):
    set_manager({'State': dbus.UInt32(state)})


@dbus.service.method(MOCK_IFACE, in_signature='ssd', out_signature='o')
def AddOddProfile(self, profile_id, form, seconds):
    if form not in ('a{sv}', 'a{sa{sv}}'):
        raise dbus.exceptions.DBusException(f'unknown settings form {form}')
    counter['profile'] += 1
    path = f'{SETTINGS_OBJ}/{counter["profile"]}'
    connection = {'id': dbus.String(profile_id), 'type': dbus.String('gsm')}
    if form == 'a{sv}':
        answer = dbus.Dictionary(connection, signature='sv')
    else:
        answer = dbus.Dictionary({'connection': connection}, signature='sa{sv}')
    self.AddObject(path, PROFILE_IFACE, {}, [
        ('GetSettings', '', form, f'time.sleep({float(seconds)}); ret = self.answer'),
    ])
    profile = dbusmock.get_object(path)
    profile.answer = answer
    # Activation reads the settings as a well-formed profile has them.
    profile.settings = {'connection': connection}
    settings_obj = dbusmock.get_object(SETTINGS_OBJ)
    connections = settings_obj.Get(SETTINGS_IFACE, 'Connections')
    settings_obj.Set(SETTINGS_IFACE, 'Connections',
                     dbus.Array(list(connections) + [dbus.ObjectPath(path)], signature='o'))
    return dbus.ObjectPath(path)

#!/usr/bin/python3
"""Builds and changes modems on a python3-dbusmock ModemManager (the generic mock, started as
`python3 -m dbusmock --system -m org.freedesktop.ModemManager1 /org/freedesktop/ModemManager1
org.freedesktop.DBus.ObjectManager`) on the bus DBUS_SYSTEM_BUS_ADDRESS names.

  mock_modem.py add INDEX [--setup-error NAME] [--lte-set-up] [--cellinfo-unsupported]
                          [--register-error TEXT] [--imei IMEI]
  mock_modem.py remove INDEX
  mock_modem.py update INDEX INTERFACE PYTHON-DICT   (INTERFACE as "Modem.Signal")
  mock_modem.py calls INDEX METHOD                   (prints how often it was called, and
                                                      the arguments of the last call)

The values follow ModemManager's D-Bus API (org.freedesktop.ModemManager1.Modem and its
Modem3gpp and Signal interfaces): a Quectel RM500Q-GL on LTE band 3, registered at home.
"""
import argparse
import sys

import dbus

MM = 'org.freedesktop.ModemManager1'
MM_PATH = '/org/freedesktop/ModemManager1'
MODEM = MM + '.Modem'
MODEM_3GPP = MODEM + '.Modem3gpp'
SIGNAL = MODEM + '.Signal'
MOCK = 'org.freedesktop.DBus.Mock'
OBJECT_MANAGER = 'org.freedesktop.DBus.ObjectManager'

# MMModemAccessTechnology LTE; MMModemBand EUTRAN_3 and EUTRAN_7; MMModemPortType AT and QMI.
ACCESS_LTE = 1 << 14
BAND_B3, BAND_B7 = 33, 37
PORT_AT, PORT_QMI = 3, 6


# The Signal interface's Lte dictionary once measured (dBm, dB), as code for the mock.
LTE_CODE = ('dbus.Dictionary({"rssi": dbus.Double(-65.0), "rsrq": dbus.Double(-9.0), '
            '"rsrp": dbus.Double(-95.0), "snr": dbus.Double(12.5)}, signature="sv")')


def lte_signal():
    return eval(LTE_CODE, {'dbus': dbus})


def empty_dict():
    return dbus.Dictionary({}, signature='sv')


def modem_path(index):
    return f'{MM_PATH}/Modem/{index}'


def modem_properties(index, imei=None):
    return {
        'Manufacturer': dbus.String('Quectel'),
        'Model': dbus.String('RM500Q-GL'),
        'Revision': dbus.String('RM500QGLABR11A06M4G'),
        'EquipmentIdentifier': dbus.String(imei or f'86000000000000{index}'),
        'Device': dbus.String(f'/sys/devices/pci0000:00/0000:00:14.0/usb2/2-{index + 1}'),
        'Ports': dbus.Array([dbus.Struct((dbus.String('cdc-wdm0'), dbus.UInt32(PORT_QMI))),
                             dbus.Struct((dbus.String('ttyUSB2'), dbus.UInt32(PORT_AT)))],
                            signature='(su)'),
        'State': dbus.Int32(11),
        'AccessTechnologies': dbus.UInt32(ACCESS_LTE),
        'SignalQuality': dbus.Struct((dbus.UInt32(63), dbus.Boolean(True)), signature='ub'),
        'CurrentBands': dbus.Array([dbus.UInt32(BAND_B3), dbus.UInt32(BAND_B7)], signature='u'),
    }


def failure(name, text):
    return f'raise dbus.exceptions.DBusException({text!r}, name={name!r})'


def modem_methods(opts):
    cells = ('ret = [dbus.Dictionary({"cell-type": dbus.UInt32(5), "serving": True, '
             '"operator-id": "26201", "ci": "1A2D001", "physical-ci": "1F", "tac": "9C4", '
             '"earfcn": dbus.UInt32(1300), "rsrp": -95.0, "rsrq": -9.0, "sinr": 12.5, '
             '"serving-cell-type": dbus.UInt32(2)}, signature="sv")]')
    if opts.cellinfo_unsupported:
        cells = failure(MM + '.Error.Core.Unsupported', 'base stations info is not supported')
    # ModemManager's own words (mm-iface-modem.c) when it runs without --debug.
    command = failure(MM + '.Error.Core.Unauthorized',
                      'Cannot send AT command to modem: operation only allowed in debug mode')
    return [('GetCellInfo', '', 'aa{sv}', cells), ('Command', 'su', 's', command)]


def add(bus, opts):
    path = modem_path(opts.index)
    manager = dbus.Interface(bus.get_object(MM, MM_PATH), MOCK)
    manager.AddObject(path, MODEM, modem_properties(opts.index, opts.imei), modem_methods(opts))
    modem = dbus.Interface(bus.get_object(MM, path), MOCK)
    modem.AddProperties(MODEM_3GPP, {'OperatorCode': dbus.String('26201'),
                                     'OperatorName': dbus.String('Telekom.de'),
                                     'RegistrationState': dbus.UInt32(1)})
    register = failure(MM + '.Error.Core.Failed', opts.register_error) if opts.register_error else ''
    modem.AddMethod(MODEM_3GPP, 'Register', 's', '', register)
    lte = lte_signal() if opts.lte_set_up else empty_dict()
    modem.AddProperties(SIGNAL, {'Rate': dbus.UInt32(0), 'Gsm': empty_dict(),
                                 'Umts': empty_dict(), 'Lte': lte, 'Nr5g': empty_dict()})
    # A granted Setup starts the measurements: the Lte dictionary fills.
    setup = (failure(opts.setup_error, 'Not authorized to set up signal measurements')
             if opts.setup_error else
             f'self.Set({SIGNAL!r}, "Rate", args[0]); self.Set({SIGNAL!r}, "Lte", {LTE_CODE})')
    modem.AddMethod(SIGNAL, 'Setup', 'u', '', setup)
    all_props = {iface: dbus.Interface(bus.get_object(MM, path), dbus.PROPERTIES_IFACE)
                 .GetAll(iface) for iface in (MODEM, MODEM_3GPP, SIGNAL)}
    manager.EmitSignal(OBJECT_MANAGER, 'InterfacesAdded', 'oa{sa{sv}}',
                       [dbus.ObjectPath(path), dbus.Dictionary(all_props, signature='sa{sv}')])


def remove(bus, opts):
    path = modem_path(opts.index)
    manager = dbus.Interface(bus.get_object(MM, MM_PATH), MOCK)
    manager.EmitSignal(OBJECT_MANAGER, 'InterfacesRemoved', 'oas',
                       [dbus.ObjectPath(path), dbus.Array([MODEM, MODEM_3GPP, SIGNAL],
                                                          signature='s')])
    manager.RemoveObject(path)


def update(bus, opts):
    """Sets each value, which the mock announces in a PropertiesChanged signal of its own
    (its UpdateProperties cannot carry dictionaries and structures)."""
    values = eval(opts.values, {'dbus': dbus})  # the test's own literal, with dbus types
    modem = dbus.Interface(bus.get_object(MM, modem_path(opts.index)), dbus.PROPERTIES_IFACE)
    for name, value in values.items():
        modem.Set(f'{MM}.{opts.interface}', name, value)


def calls(bus, opts):
    modem = dbus.Interface(bus.get_object(MM, modem_path(opts.index)), MOCK)
    made = modem.GetMethodCalls(opts.method)
    print(len(made))
    if made:
        print(' '.join(str(arg) for arg in made[-1][1]))


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest='command', required=True)
    p = sub.add_parser('add')
    p.add_argument('index', type=int)
    p.add_argument('--setup-error', default='')
    p.add_argument('--lte-set-up', action='store_true')
    p.add_argument('--cellinfo-unsupported', action='store_true')
    p.add_argument('--register-error', default='')
    p.add_argument('--imei', default='')
    sub.add_parser('remove').add_argument('index', type=int)
    p = sub.add_parser('update')
    p.add_argument('index', type=int)
    p.add_argument('interface')
    p.add_argument('values')
    p = sub.add_parser('calls')
    p.add_argument('index', type=int)
    p.add_argument('method')
    opts = parser.parse_args()
    bus = dbus.SystemBus()
    {'add': add, 'remove': remove, 'update': update, 'calls': calls}[opts.command](bus, opts)


if __name__ == '__main__':
    sys.exit(main())

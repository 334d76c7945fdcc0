#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into corpus/<target>/seed-*.

Seeds are small, valid examples of what each decoder takes, so the fuzzer starts from the
interesting paths. Findings are added next to them as corpus/<target>/finding-*.
"""
import base64
import gzip
import json
import os
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def size(n):
    if n < 254:
        return bytes([n])
    if n <= 0xFFFF:
        return bytes([254]) + struct.pack('<H', n)
    return bytes([255]) + struct.pack('<I', n)


class Writer:
    def __init__(self):
        self.out = bytearray()

    def align(self, n):
        while len(self.out) % n:
            self.out.append(0)

    def value(self, v):
        o = self.out
        if v is None:
            o.append(0)
        elif v is True:
            o.append(1)
        elif v is False:
            o.append(2)
        elif isinstance(v, int):
            if -2**31 <= v < 2**31:
                o.append(3); o += struct.pack('<i', v)
            else:
                o.append(4); o += struct.pack('<q', v)
        elif isinstance(v, float):
            o.append(6); self.align(8); o += struct.pack('<d', v)
        elif isinstance(v, str):
            b = v.encode(); o.append(7); o += size(len(b)); o += b
        elif isinstance(v, bytes):
            o.append(8); o += size(len(v)); o += v
        elif isinstance(v, tuple) and v[0] == 'f64':
            o.append(11); o += size(len(v[1])); self.align(8)
            for x in v[1]: o += struct.pack('<d', x)
        elif isinstance(v, tuple) and v[0] == 'i32':
            o.append(9); o += size(len(v[1])); self.align(4)
            for x in v[1]: o += struct.pack('<i', x)
        elif isinstance(v, tuple) and v[0] == 'custom':
            o.append(v[1]); self.value(v[2])
        elif isinstance(v, list):
            o.append(12); o += size(len(v))
            for x in v: self.value(x)
        elif isinstance(v, dict):
            o.append(13); o += size(len(v))
            for k, x in v.items(): self.value(k); self.value(x)
        else:
            raise TypeError(v)
        return self


def encode(v):
    return bytes(Writer().value(v).out)


def options(**extra):
    fields = ['AIzaKey1', '1:123456789:windows:abc', '123456789', 'tarvel-demo'] + [None] * 10
    for i, v in extra.items():
        fields[int(i[1:])] = v
    return ('custom', 129, fields)


CHANNEL_MESSAGES = [
    (0, ['demo', options()]),
    (0, ['[DEFAULT]', options(f5='https://tarvel-demo.firebaseio.com', f13='extra')]),
    (1, None),
    (2, None),
    (3, ['demo', True]),
    (4, ['demo', False]),
    (5, ['demo']),
    (0, [None, options()]),
    (0, ['demo', None]),
]

CODEC_VALUES = [
    None, True, 7, 2**40, 1.5, 'text', b'\x00\x01\xff', ('f64', [1.0, -2.5]), ('i32', [1, -1]),
    ['demo', options()],
    [('custom', 130, ['demo', options(), True, {'plugin': {'constant': 1}}])],
    {'a': 1, 'b': [1, 2, {'c': None}]},
    [[[[[]]]]],
]

CONFIG = {
    'project_info': {'project_number': '123456789', 'firebase_url': 'https://tarvel-demo.firebaseio.com',
                     'project_id': 'tarvel-demo', 'storage_bucket': 'tarvel-demo.appspot.com'},
    'client': [{'client_info': {'mobilesdk_app_id': '1:123456789:android:abc',
                                'android_client_info': {'package_name': 'com.example.tarvel'}},
                'oauth_client': [{'client_id': 'x.apps.example.com', 'client_type': 3}],
                'api_key': [{'current_key': 'AIzaKey1'}],
                'services': {'analytics_service': {'status': 2, 'analytics_property': {'tracking_id': 'UA-1'}}}}],
    'configuration_version': '1',
}


def write(target, index, data):
    folder = os.path.join(HERE, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'seed-%02d' % index), 'wb') as f:
        f.write(data)


HEARTBEAT_LOGS = [
    {'latest_date': '2024-03-07',
     'entries': [{'agent': 'tarvel/1.0 fire-core/2.0', 'dates': ['2024-03-01', '2024-03-07']},
                 {'agent': 'other/3', 'dates': []}]},
    {'latest_date': '', 'entries': []},
    {'entries': [{'agent': 'a', 'dates': ['x']}, {'agent': 'a', 'dates': ['y']}]},
]


def heartbeat_file(log):
    """The file's bytes for `log`, built by flatc from the schema."""
    schema = os.path.join(HERE, '..', 'firebase', 'app', 'heartbeat', 'heartbeat_file.fbs')
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, 'log.json')
        with open(source, 'w') as f:
            json.dump(log, f)
        subprocess.run(['flatc', '-b', '-o', folder, schema, source], check=True)
        with open(os.path.join(folder, 'log.bin'), 'rb') as f:
            return f.read()


def payload(heartbeats):
    text = json.dumps({'heartbeats': heartbeats, 'version': '2'}, separators=(',', ':'))
    return base64.urlsafe_b64encode(gzip.compress(text.encode())).rstrip(b'=')


def main():
    for i, v in enumerate(CODEC_VALUES):
        write('codec', i, encode(v))
    for i, (channel, message) in enumerate(CHANNEL_MESSAGES):
        write('channel', i, bytes([channel]) + encode(message))
    write('config', 0, json.dumps(CONFIG, indent=2).encode())
    write('config', 1, b'{"project_info": {"project_id": "p"}, "client": []}')
    write('config', 2, b'{"client": [{"client_info": {}}]}')
    for i, log in enumerate(HEARTBEAT_LOGS):
        write('heartbeatfile', i, heartbeat_file(log))
    write('payload', 0, payload([{'agent': 'A', 'dates': ['D1', 'D2']}]))
    write('payload', 1, payload([]))
    write('payload', 2, base64.standard_b64encode(gzip.compress(b'{}')))


if __name__ == '__main__':
    main()

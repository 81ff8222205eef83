// The second map service's page logic under node with the stub map API.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const f = require('./pagefakes.js');

const MapPage243 = require(path.join(f.resDir, 'map243.js'));

function rig(values) {
    const stub = f.makeMapStub(null);
    const doc = f.fakeDocument(Object.assign(
        { map_status: 'ready', map_x: 0, map_y: 0, start_lat: 22.541327324575, start_lng: 113.93383441936 },
        values || {}));
    const timers = f.fakeTimers();
    const ext = f.fakeExternal([], 0);
    const page = MapPage243(doc, stub, timers, ext);
    return { stub, doc, timers, ext, page };
}

test('set-up: zoom 15 on the start point, map-type and small navigation controls at (10, 10), marker, wheel zoom', () => {
    const r = rig();
    assert.strictEqual(r.stub.maps.length, 1);
    const map = r.stub.maps[0];
    assert.strictEqual(map.div, r.doc.els.map_canvas);
    assert.strictEqual(map.zoom, 15);
    assert.deepStrictEqual([map.center.lat, map.center.lng], [22.541327324575, 113.93383441936]);
    assert.deepStrictEqual(map.controls.map((c) => c.kind), ['MapTypeControl', 'NavigationControl']);
    const nav = map.controls[1].options;
    assert.strictEqual(nav.anchor, r.stub.BMAP_ANCHOR_TOP_LEFT);
    assert.strictEqual(nav.type, r.stub.BMAP_NAVIGATION_CONTROL_SMALL);
    assert.deepStrictEqual([nav.offset.width, nav.offset.height], [10, 10]);
    assert.deepStrictEqual(map.overlays, [r.page.marker]);
    assert.deepStrictEqual([r.page.marker.position.lat, r.page.marker.position.lng], [22.541327324575, 113.93383441936]);
    assert.strictEqual(map.wheelZoom, true);
    assert.deepStrictEqual(r.timers.intervals.map((i) => i.ms), [2000]);
    assert.match(f.pageSource('map243.html'), /#map_canvas \{ width: 280px; height: 280px; \}/);
});

test('every cycle converts, moves and pans, whatever the status word', () => {
    const r = rig({ map_x: 113.9, map_y: 22.5, map_status: 'pause' });
    r.timers.tick();
    r.doc.els.map_status.value = 'stop';
    r.timers.tick();
    const names = r.stub.calls.map((c) => c.name).filter((n) => ['translate', 'setPosition', 'panTo'].includes(n));
    assert.deepStrictEqual(names, ['translate', 'setPosition', 'panTo', 'translate', 'setPosition', 'panTo']);
    assert.deepStrictEqual(r.stub.calls.find((c) => c.name === 'translate').detail, [22.5, 113.9, 0]);
    const p = r.page.marker.position;
    assert.deepStrictEqual([p.lat, p.lng], [22.5 + 0.006, 113.9 + 0.0065]);
    assert.deepStrictEqual(r.ext.told, ['113.9,22.5', '113.9,22.5']);
});

test('zero coordinates are reported but not shown', () => {
    for (const v of [{ map_x: 0, map_y: 22.5 }, { map_x: 113.9, map_y: 0 }]) {
        const r = rig(v);
        r.timers.tick();
        assert.ok(!r.stub.calls.some((c) => c.name === 'translate'));
        assert.strictEqual(r.ext.told.length, 1);
    }
});

test('a map API or converter that failed to load throws nothing', () => {
    for (const api of [undefined, null, {}, { BMap: {} }]) {
        const timers = f.fakeTimers();
        assert.doesNotThrow(() => MapPage243(f.fakeDocument({ map_x: 1, map_y: 1 }), api, timers, f.fakeExternal([], 0)));
        assert.doesNotThrow(() => timers.tick());
    }
    const r = rig({ map_x: 113.9, map_y: 22.5 });
    delete r.stub.BMap.Convertor;
    assert.doesNotThrow(() => r.timers.tick());
});

test('the page holds its hidden inputs and loads the API before the converter', () => {
    const html = f.pageSource('map243.html');
    assert.deepStrictEqual(f.hiddenInputs(html), [
        ['map_showInfo', '0'], ['map_valid', '1'], ['map_x', '0'], ['map_y', '0'], ['map_speed', '0'],
        ['map_status', 'ready'], ['m_language', '0'], ['start_lng', '113.93383441936'], ['start_lat', '22.541327324575'],
    ]);
    assert.ok(html.indexOf('%MAP_API_URL%') < html.indexOf('%MAP_CONVERTER_URL%'));
    assert.strictEqual(/Createline/.test(html + f.pageSource('map243.js')), false);
});

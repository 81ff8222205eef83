// Hand-made stand-ins for the map pages' surroundings under node: a document
// of hidden inputs, timers that run when told, and a window.external that
// answers from a given track and frame number and keeps what it was told.
'use strict';
const path = require('node:path');
const fs = require('node:fs');

const resDir = path.join(__dirname, '..', '..', '..', 'res', 'map');
const makeMapStub = require(path.join(__dirname, '..', 'mapstub', 'maps-stub.js'));

function fakeDocument(values) {
    const els = { map_canvas: { tagName: 'DIV' } };
    for (const [id, v] of Object.entries(values)) els[id] = { tagName: 'INPUT', value: String(v) };
    return { els, getElementById: (id) => els[id] || null };
}

function fakeTimers() {
    const t = {
        intervals: [],
        setInterval(fn, ms) {
            t.intervals.push({ fn, ms });
            return t.intervals.length;
        },
        tick() {
            for (const i of t.intervals) i.fn();
        }
    };
    return t;
}

function fakeExternal(track, jpgNum) {
    const e = {
        track,
        jpgNum: String(jpgNum),
        told: [],
        asked: [],
        JS2C_GetGPSData() {
            e.asked.push('GetGPSData');
            return e.track.slice();
        },
        JS2C_GetJpgNum() {
            e.asked.push('GetJpgNum');
            return e.jpgNum;
        },
        JS2C_GetrecMidindx() {
            e.asked.push('GetrecMidindx');
            return '1';
        },
        DebugView(text) { e.told.push(text); }
    };
    return e;
}

function pageSource(name) { return fs.readFileSync(path.join(resDir, name), 'utf8'); }

// The ids and values of a page's hidden inputs, in order.
function hiddenInputs(html) {
    const out = [];
    const re = /<input type="hidden" id="([^"]+)" value="([^"]*)">/g;
    let m;
    while ((m = re.exec(html)) !== null) out.push([m[1], m[2]]);
    return out;
}

module.exports = { resDir, makeMapStub, fakeDocument, fakeTimers, fakeExternal, pageSource, hiddenInputs };

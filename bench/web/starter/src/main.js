// The plain Vite + Vue starter page: the baseline the web app is measured against.
import { createApp } from 'vue';
import './style.css';
import App from './App.vue';

createApp(App).mount('#app');
